# Qt's meta-object compiler runs for the targets that hold Q_OBJECT classes, and only for them:
# each names itself with kelvorin_use_moc(TARGET). Every other target, with Qt or without,
# builds without waiting for a scan of its sources that could find nothing. The window uses
# no .ui forms and no .qrc resources, so uic and rcc run nowhere.
function(kelvorin_use_moc target)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()
