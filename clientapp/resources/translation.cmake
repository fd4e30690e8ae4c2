# The edit menus' Chinese texts: widgets_zh.ts compiled with lrelease into the
# resource ":/qss/widgets_zh" of the user interface.
find_program(KOBALU_LRELEASE NAMES lrelease lrelease-qt5 PATHS /usr/lib/qt5/bin REQUIRED)
set(_ts ${CMAKE_CURRENT_SOURCE_DIR}/resources/shell/widgets_zh.ts)
set(_qm ${CMAKE_CURRENT_BINARY_DIR}/translation/widgets_zh.qm)
set(_qrc ${CMAKE_CURRENT_BINARY_DIR}/translation/translation.qrc)
add_custom_command(OUTPUT ${_qm}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/translation
  COMMAND ${KOBALU_LRELEASE} -silent ${_ts} -qm ${_qm}
  DEPENDS ${_ts} VERBATIM)
file(WRITE ${_qrc}.in "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/qss\">\n    <file alias=\"widgets_zh\">widgets_zh.qm</file>\n  </qresource>\n</RCC>\n")
configure_file(${_qrc}.in ${_qrc} COPYONLY)
set_source_files_properties(${_qrc} PROPERTIES SKIP_AUTORCC ON)
qt5_add_resources(_translation_rcc ${_qrc} OPTIONS -name kobalu_translation)
set_source_files_properties(${_translation_rcc} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
target_sources(kobalu_ui_start PRIVATE ${_translation_rcc} ${_qm})
