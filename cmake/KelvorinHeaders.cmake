# kelvorin_headers(TARGET HEADER...): the headers TARGET offers, which are included by their
# path in the source tree ("calc/lens_power.h"). Each is linked, under that path, into a
# folder of the target's own in the build tree, and that folder alone goes on the include
# path of the target and of what links it. So a target finds the headers of the libraries
# it links, and of no other; the source tree itself is on no include path.
function(kelvorin_headers target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(staged ${PROJECT_BINARY_DIR}/headers/${target})
    # Made afresh at each configure, so that a header taken off the list is gone.
    file(REMOVE_RECURSE ${staged})
    file(MAKE_DIRECTORY ${staged}/${folder})
    foreach(header IN LISTS ARGN)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
            message(FATAL_ERROR "${target}: no header ${folder}/${header}")
        endif()
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${staged}/${folder}/${header}
             SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${staged})
    elseif(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE ${staged})
    else()
        target_include_directories(${target} PUBLIC ${staged})
    endif()
endfunction()
