# The interface font, Comfortaa Bold from Debian's fonts-comfortaa, compiled into
# btui as a byte array (see EmbedFile.cmake).
set(BADGETRAIL_FONT "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
    CACHE FILEPATH "TrueType font the interface draws its text with")
if(NOT EXISTS "${BADGETRAIL_FONT}")
  message(FATAL_ERROR "the interface font ${BADGETRAIL_FONT} is missing: install Debian's "
                      "fonts-comfortaa (scripts/deps.sh) or set -DBADGETRAIL_FONT=")
endif()
set(_font_cpp "${CMAKE_CURRENT_BINARY_DIR}/generated/EmbeddedFontData.cpp")
add_custom_command(
  OUTPUT "${_font_cpp}"
  COMMAND ${CMAKE_COMMAND} -DINPUT=${BADGETRAIL_FONT} -DOUTPUT=${_font_cpp} -DSYMBOL=kInterfaceFont
          -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
  DEPENDS "${BADGETRAIL_FONT}" "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
  COMMENT "Embedding the interface font"
  VERBATIM)
target_sources(btui PRIVATE "${_font_cpp}")
