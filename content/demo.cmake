# Assembles the demo working directory (build/demo) from content/demo.
file(GLOB_RECURSE TROV_DEMO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/demo/*)
set(TROV_DEMO_STAMP ${CMAKE_BINARY_DIR}/demo.stamp)
add_custom_command(OUTPUT ${TROV_DEMO_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TROV_DEMO_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/content/demo ${TROV_DEMO_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${TROV_DEMO_STAMP}
  DEPENDS ${TROV_DEMO_SOURCES}
  COMMENT "Assembling the demo directory")
add_custom_target(demo ALL DEPENDS ${TROV_DEMO_STAMP})
