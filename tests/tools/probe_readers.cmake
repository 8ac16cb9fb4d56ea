# The probe's readers and writers as a library: the drawing probe and the fuzz harnesses read
# every file type through them, exactly as the programs do.
add_library(probe_readers STATIC
  ${CMAKE_CURRENT_LIST_DIR}/probe_cam.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_dump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_formats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_symbols.cpp
)
target_include_directories(probe_readers PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(probe_readers PUBLIC shell cam viewer print files commands exchange_bridge
                      exchange_gerber exchange_dxf12 exchange_text model platform)
