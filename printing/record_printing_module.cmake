# Writes the source that tells the program which printing module it was built with: the
# module's size and SHA-256, read from the file just linked.
#   cmake -DMODULE=<module> -DOUTPUT=<source> -P record_printing_module.cmake
file(SIZE "${MODULE}" size)
file(SHA256 "${MODULE}" sha256)
set(text "// Made by record_printing_module.cmake when the printing module was linked.\n\n#include \"printing/printing_module.h\"\n\nnamespace kelvorin {\n\nconst PrintingModuleRecord kBuiltPrintingModule{${size}u, \"${sha256}\"};\n\n} // namespace kelvorin\n")
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
