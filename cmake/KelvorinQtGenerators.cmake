# Qt's code generators (moc, uic, rcc) run for the targets built on Qt and for no other:
# decided once for the whole tree, after every folder has made its targets, from what each
# target links, directly or through the project's own libraries. A plain C++ target then
# never waits for a scan of its sources that could find nothing.

# Whether TARGET links a Qt library, directly or through one of the project's libraries.
function(_kelvorin_links_qt target result)
    set(found FALSE)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(libraries ${target} ${property})
        if(NOT libraries)
            continue()
        endif()
        foreach(library IN LISTS libraries)
            # Static libraries keep their private links as $<LINK_ONLY:...>.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
            if(library MATCHES "^Qt6::")
                set(found TRUE)
            elseif(TARGET ${library} AND library MATCHES "^kelvorin")
                _kelvorin_links_qt(${library} through)
                if(through)
                    set(found TRUE)
                endif()
            endif()
            if(found)
                break()
            endif()
        endforeach()
        if(found)
            break()
        endif()
    endforeach()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

# Every target made in DIRECTORY and the folders below it.
function(_kelvorin_targets_below directory result)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        _kelvorin_targets_below(${subdirectory} below)
        list(APPEND targets ${below})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

function(kelvorin_set_qt_generators)
    _kelvorin_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
            _kelvorin_links_qt(${target} uses_qt)
            set_target_properties(${target} PROPERTIES AUTOMOC ${uses_qt} AUTOUIC ${uses_qt}
                                                       AUTORCC ${uses_qt})
        endif()
    endforeach()
endfunction()
