# The window's icon: the PNGs beside the icon's drawing, embedded and decoded at start-up.
set(corvel_icon_sources)
foreach(size 16 32 48 64 128)
  set(picture ${CMAKE_SOURCE_DIR}/data/icons/corvel-${size}.png)
  set(generated ${CMAKE_BINARY_DIR}/generated/icon_png_${size}.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND corvel_embed_binary ${picture} ${generated} icon_png_${size}
    DEPENDS corvel_embed_binary ${picture}
    COMMENT "Embedding the ${size} px icon"
    VERBATIM)
  list(APPEND corvel_icon_sources ${generated})
endforeach()

add_library(corvel_window_icon STATIC ${CMAKE_SOURCE_DIR}/src/window/window_icon.cpp
  ${corvel_icon_sources})
target_include_directories(corvel_window_icon PUBLIC ${CMAKE_SOURCE_DIR}/src)
# stb_image comes with Dear ImGui's package (pkg-config imgui names its folder); linking all of
# ImGui again here would put its static library after FreeType on the program's link line.
find_library(CORVEL_STB_LIBRARY stb REQUIRED)
target_include_directories(corvel_window_icon PRIVATE ${IMGUI_INCLUDE_DIRS})
target_link_libraries(corvel_window_icon PRIVATE PkgConfig::GLFW ${CORVEL_STB_LIBRARY})

foreach(program corvel bench_corvel_startup)
  if(TARGET ${program})
    target_link_libraries(${program} PRIVATE corvel_window_icon)
  endif()
endforeach()
