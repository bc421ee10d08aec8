# The window, its icon, and the glue between the toolkit, its backends and the font atlas. The
# icon's PNGs (beside the icon's drawing) are embedded and decoded at start-up.
set(corvel_icon_sources)
foreach(size 16 32 48 64 128)
  set(picture ${CMAKE_SOURCE_DIR}/data/icons/corvel-${size}.png)
  set(generated ${CMAKE_BINARY_DIR}/generated/icon_png_${size}.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${corvel_embed_binary} ${picture} ${generated} icon_png_${size}
    DEPENDS ${corvel_embed_binary} ${picture}
    COMMENT "Embedding the ${size} px icon"
    VERBATIM)
  list(APPEND corvel_icon_sources ${generated})
endforeach()

corvel_module(window SOURCES ${corvel_icon_sources}
  PUBLIC corvel_app corvel_platform corvel_ui)
if(WIN32)
  # The cross build sees no Debian include folder: stb_image (one header) is copied into a folder
  # of its own and its decoder compiled here.
  configure_file(/usr/include/stb/stb_image.h ${CMAKE_BINARY_DIR}/generated/stb/stb_image.h COPYONLY)
  target_sources(corvel_window PRIVATE src/window/stb_image_decoder.cpp)
  target_include_directories(corvel_window PRIVATE ${CMAKE_BINARY_DIR}/generated/stb)
  target_link_libraries(corvel_window PRIVATE ${corvel_window_libs})
else()
  # stb_image from Debian's libstb-dev.
  find_library(CORVEL_STB_LIBRARY stb REQUIRED)
  target_include_directories(corvel_window PRIVATE /usr/include/stb)
  target_link_libraries(corvel_window PRIVATE ${corvel_window_libs} ${CORVEL_STB_LIBRARY})
endif()

foreach(program corvel bench_corvel_startup)
  if(TARGET ${program})
    target_link_libraries(${program} PRIVATE corvel_window)
  endif()
endforeach()
