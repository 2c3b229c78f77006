# Turns a binary file into a C++ source holding its bytes, so that the game
# carries its font inside the executable.
#   cmake -DINPUT=font.ttf -DOUTPUT=out.cpp -DSYMBOL=kName -P EmbedFile.cmake
# The source defines `const unsigned char SYMBOL[]` and `const size_t SYMBOL_size`
# in namespace platform.
if(NOT DEFINED INPUT OR NOT DEFINED OUTPUT OR NOT DEFINED SYMBOL)
  message(FATAL_ERROR "EmbedFile.cmake needs -DINPUT=, -DOUTPUT= and -DSYMBOL=")
endif()
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "cannot embed ${INPUT}: no such file")
endif()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
# Sixteen bytes a line keeps the generated file readable and the compiler happy.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${name} at build time; do not edit.\n"
  "#include <cstddef>\n"
  "namespace platform {\n"
  "extern const unsigned char ${SYMBOL}[];\n"
  "extern const std::size_t ${SYMBOL}_size;\n"
  "alignas(16) const unsigned char ${SYMBOL}[] = {\n${bytes}\n};\n"
  "const std::size_t ${SYMBOL}_size = ${size};\n"
  "}  // namespace platform\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
