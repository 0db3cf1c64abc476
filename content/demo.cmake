# Assembles the demo working directory (build/demo): the ini file and console scripts of
# content/workdir, the tables of content/demo packed into "trov3demo.res", and the strings and
# configuration tables left loose in "data", so both kinds of source are read. The maps' scenes,
# compiled by scenec from their descriptions (content/demo/*.map) into build/scenes and lit there by
# bakelmaps, go loose into "data" as well,
# and so do the textures, the faces and their expression atlases, sounds and the movie the tools
# draw and the skinned models and animations makemodels builds from content/demo/models.txt, and
# the bitmap fonts of content/demo/fonts.txt that makefonts draws, and the menus' backgrounds and
# button strips of content/demo/menuart.txt that makemenuart draws, and the HUD's sprites of
# content/demo/hudart.txt that makehudart draws. The pictures made by makepictures go
# into the archive. Last, buildnav has the game build each map's navigation map (.ccm).
file(GLOB TROV_DEMO_MAPS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/demo/*.map)
file(GLOB TROV_DEMO_TABLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/demo/*)
list(FILTER TROV_DEMO_TABLES EXCLUDE REGEX "(\\.map|/fonts\\.txt|/menuart\\.txt|/hudart\\.txt)$")
set(TROV_DEMO_SCENE_COMMANDS)
foreach(map IN LISTS TROV_DEMO_MAPS)
  get_filename_component(map_name ${map} NAME_WE)
  list(APPEND TROV_DEMO_SCENE_COMMANDS
    COMMAND $<TARGET_FILE:scenec> ${map} ${CMAKE_BINARY_DIR}/scenes/${map_name}.scn
    COMMAND $<TARGET_FILE:bakelmaps> ${CMAKE_BINARY_DIR}/scenes/${map_name}.scn ${TROV_DEMO_DIR}/data/${map_name}.scn)
endforeach()
# Once the demo is assembled, the game builds each map's navigation map ("ai build") into "data"
# beside its scene; the AI's dump of the last goes to AIDebug.txt in the build folder.
set(TROV_DEMO_NAV_COMMANDS)
foreach(map IN LISTS TROV_DEMO_MAPS)
  get_filename_component(map_name ${map} NAME_WE)
  list(APPEND TROV_DEMO_NAV_COMMANDS
    COMMAND $<TARGET_FILE:buildnav> ${TROV_DEMO_DIR} ${map_name} ${CMAKE_BINARY_DIR}/AIDebug.txt)
endforeach()
file(GLOB TROV_DEMO_WORKDIR CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/workdir/*)
set(TROV_DEMO_LOOSE strings.dat config.dat)
set(TROV_DEMO_PACKED ${TROV_DEMO_TABLES})
foreach(name IN LISTS TROV_DEMO_LOOSE)
  list(FILTER TROV_DEMO_PACKED EXCLUDE REGEX "/${name}$")
endforeach()
list(TRANSFORM TROV_DEMO_LOOSE PREPEND ${CMAKE_SOURCE_DIR}/content/demo/ OUTPUT_VARIABLE TROV_DEMO_LOOSE_FILES)

set(TROV_DEMO_PICTURES_DIR ${CMAKE_BINARY_DIR}/demo-pictures)
set(TROV_DEMO_PICTURES ${TROV_DEMO_PICTURES_DIR}/DemoSplash.bmp ${TROV_DEMO_PICTURES_DIR}/default.bmp
  ${TROV_DEMO_PICTURES_DIR}/cursor.bmp)

set(TROV_DEMO_STAMP ${CMAKE_BINARY_DIR}/demo.stamp)
add_custom_command(OUTPUT ${TROV_DEMO_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TROV_DEMO_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TROV_DEMO_DIR}/data ${CMAKE_BINARY_DIR}/scenes
  COMMAND ${CMAKE_COMMAND} -E copy ${TROV_DEMO_WORKDIR} ${TROV_DEMO_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${TROV_DEMO_LOOSE_FILES} ${TROV_DEMO_DIR}/data
  ${TROV_DEMO_SCENE_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TROV_DEMO_PICTURES_DIR}
  COMMAND $<TARGET_FILE:makepictures> ${TROV_DEMO_PICTURES_DIR}
  COMMAND $<TARGET_FILE:packres> ${TROV_DEMO_DIR}/trov3demo.res ${TROV_DEMO_PACKED} ${TROV_DEMO_PICTURES}
  COMMAND $<TARGET_FILE:maketextures> ${TROV_DEMO_DIR}/data
  COMMAND $<TARGET_FILE:makefaces> ${TROV_DEMO_DIR}/data
  COMMAND $<TARGET_FILE:makesprites> ${CMAKE_SOURCE_DIR}/content/demo/sprites.dat ${TROV_DEMO_DIR}/data sky_dusk
  COMMAND $<TARGET_FILE:makefonts> ${CMAKE_SOURCE_DIR}/content/demo/fonts.txt ${TROV_DEMO_DIR}/data
  COMMAND $<TARGET_FILE:makemenuart> ${CMAKE_SOURCE_DIR}/content/demo/menuart.txt ${TROV_DEMO_DIR}/data
  COMMAND $<TARGET_FILE:makehudart> ${CMAKE_SOURCE_DIR}/content/demo/hudart.txt ${TROV_DEMO_DIR}/data
  COMMAND $<TARGET_FILE:makemodels> ${CMAKE_SOURCE_DIR}/content/demo/models.txt ${TROV_DEMO_DIR}/data
  COMMAND $<TARGET_FILE:makesounds> ${CMAKE_SOURCE_DIR}/content/demo/sounds.dat ${TROV_DEMO_DIR}/data
  COMMAND $<TARGET_FILE:makemovie> ${TROV_DEMO_DIR}/data/default.avi
  COMMAND ${CMAKE_COMMAND} -E copy ${TROV_DEMO_DIR}/data/default.avi ${TROV_DEMO_DIR}/data/explosion.avi
  COMMAND ${CMAKE_COMMAND} -E copy ${TROV_DEMO_DIR}/data/default.avi ${TROV_DEMO_DIR}/data/career_lost.avi
  COMMAND ${CMAKE_COMMAND} -E copy ${TROV_DEMO_DIR}/data/default.avi ${TROV_DEMO_DIR}/data/career_won.avi
  COMMAND ${CMAKE_COMMAND} -E copy ${TROV_DEMO_DIR}/data/default.avi ${TROV_DEMO_DIR}/data/halvik.avi
  COMMAND ${CMAKE_COMMAND} -E copy ${TROV_DEMO_DIR}/data/default.avi ${TROV_DEMO_DIR}/data/trov_intro.avi
  COMMAND $<TARGET_FILE:makemovie> ${TROV_DEMO_DIR}/data/MM_ui_anim01.avi C03030
  COMMAND $<TARGET_FILE:makemovie> ${TROV_DEMO_DIR}/data/MM_ui_anim02.avi 30C030
  COMMAND $<TARGET_FILE:makemovie> ${TROV_DEMO_DIR}/data/MM_ui_anim03.avi 3030C0
  COMMAND $<TARGET_FILE:makemovie> ${TROV_DEMO_DIR}/data/PreMovie.avi C0C030
  COMMAND $<TARGET_FILE:makemovie> ${TROV_DEMO_DIR}/data/medal1_crop_final.avi C030C0
  COMMAND $<TARGET_FILE:makemovie> ${TROV_DEMO_DIR}/data/medal2_crop_final.avi 30C0C0
  COMMAND $<TARGET_FILE:makemovie> ${TROV_DEMO_DIR}/data/medal3_crop_final.avi E08020
  COMMAND $<TARGET_FILE:makemovie> ${TROV_DEMO_DIR}/data/medal4_crop_final.avi 808080
  ${TROV_DEMO_NAV_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -E touch ${TROV_DEMO_STAMP}
  DEPENDS ${TROV_DEMO_TABLES} ${CMAKE_SOURCE_DIR}/content/demo/fonts.txt ${CMAKE_SOURCE_DIR}/content/demo/menuart.txt ${CMAKE_SOURCE_DIR}/content/demo/hudart.txt ${TROV_DEMO_WORKDIR} ${TROV_DEMO_MAPS} packres scenec bakelmaps maketextures makefaces makesprites makefonts makemenuart makehudart makepictures makemodels makesounds makemovie buildnav
  COMMENT "Assembling the demo directory")
add_custom_target(demo ALL DEPENDS ${TROV_DEMO_STAMP})
