# The user interface: Dear ImGui with GLFW and OpenGL 3, fonts embedded at build time. ImGui is
# built from Debian's source package with 32-bit characters, once per version set outside the
# tree: for Windows into the sysroot, for Linux by scripts/build_imgui.sh, asked at every
# configure (a tenth of a second once built) so a new version or recipe is picked up.
if(NOT WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/prebuilt.cmake)
  corvel_prebuilt("${CMAKE_SOURCE_DIR}/scripts/build_imgui.sh" "Dear ImGui"
    "${CMAKE_BINARY_DIR}/imgui-build.log" corvel_imgui_prefix)
endif()
if(WIN32)
  # The sysroot's ImGui brings its FreeType, GLFW and opengl32.
  find_package(imgui CONFIG REQUIRED)
else()
  set(imgui_DIR "${corvel_imgui_prefix}/lib/cmake/imgui" CACHE PATH
    "Dear ImGui's package (scripts/build_imgui.sh)" FORCE)
  find_package(imgui CONFIG REQUIRED NO_DEFAULT_PATH)
endif()
set(corvel_imgui_libs imgui::imgui)
set(corvel_window_libs imgui::imgui)

# Host tool that turns a font file into a C++ byte array. A cross build compiles it for the
# build machine with its own compiler, once at configure time.
if(CMAKE_CROSSCOMPILING)
  set(corvel_embed_binary ${CMAKE_BINARY_DIR}/host/corvel_embed_binary)
  if(NOT EXISTS ${corvel_embed_binary})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host)
    execute_process(COMMAND c++ -std=c++17 -O1 ${CMAKE_SOURCE_DIR}/cmake/embed_binary.cpp
                            -o ${corvel_embed_binary}
                    RESULT_VARIABLE embed_result)
    if(NOT embed_result EQUAL 0)
      message(FATAL_ERROR "Could not build the font embedding tool for the build machine")
    endif()
  endif()
else()
  add_executable(corvel_embed_binary ${CMAKE_SOURCE_DIR}/cmake/embed_binary.cpp)
  set_target_properties(corvel_embed_binary PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
  set(corvel_embed_binary corvel_embed_binary)
endif()

find_file(CORVEL_FONT_TEXT Inter-Regular.otf
  PATHS /usr/share/fonts/opentype/inter /usr/share/fonts/truetype/inter REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(CORVEL_FONT_TEXT_STRONG Inter-SemiBold.otf
  PATHS /usr/share/fonts/opentype/inter /usr/share/fonts/truetype/inter REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(CORVEL_FONT_MONO JetBrainsMono-Regular.ttf
  PATHS /usr/share/fonts/truetype/jetbrains-mono /usr/share/fonts/opentype/jetbrains-mono
  REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

set(corvel_font_sources)
foreach(pair IN ITEMS "TEXT;font_inter_regular" "TEXT_STRONG;font_inter_semibold"
                      "MONO;font_jetbrains_mono_regular")
  list(GET pair 0 var)
  list(GET pair 1 symbol)
  set(generated ${CMAKE_BINARY_DIR}/generated/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${corvel_embed_binary} ${CORVEL_FONT_${var}} ${generated} ${symbol}
    DEPENDS ${corvel_embed_binary} ${CORVEL_FONT_${var}}
    COMMENT "Embedding ${symbol}"
    VERBATIM)
  list(APPEND corvel_font_sources ${generated})
endforeach()

add_library(corvel_fonts STATIC ${corvel_font_sources})
# A multi-megabyte array gains nothing from instrumentation or optimisation.
target_compile_options(corvel_fonts PRIVATE -O0 -fno-sanitize=all)

corvel_module(ui PUBLIC corvel_app corvel_latex corvel_text ${corvel_imgui_libs}
  PRIVATE corvel_platform corvel_provider corvel_fonts corvel_version
  EXCLUDE headless.cpp)
# The headless harness and its widget records, for the UI tests and benchmarks only.
add_library(corvel_ui_harness STATIC ${CMAKE_SOURCE_DIR}/src/ui/headless.cpp)
target_link_libraries(corvel_ui_harness PUBLIC corvel_ui)

add_executable(corvel ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(corvel PRIVATE corvel_ui ${corvel_window_libs})
if(WIN32)
  include(${CMAKE_SOURCE_DIR}/cmake/windows/program.cmake)
endif()

if(CORVEL_BENCH)
  find_package(benchmark REQUIRED)
  # One frame of ui(app) without a renderer, and the font atlas.
  add_executable(bench_ui_frame ${CMAKE_SOURCE_DIR}/bench/ui/ui_frame_bench.cpp)
  target_link_libraries(bench_ui_frame PRIVATE corvel_ui_harness benchmark::benchmark
    benchmark::benchmark_main)
  # One frame with the Build tab open on a large project.
  add_executable(bench_workspace_frame ${CMAKE_SOURCE_DIR}/bench/ui/workspace_frame_bench.cpp)
  target_link_libraries(bench_workspace_frame PRIVATE corvel_ui_harness benchmark::benchmark
    benchmark::benchmark_main)
  # Frames with the Draft editor on a 100 KB section, and its wrap layout.
  add_executable(bench_draft_editor ${CMAKE_SOURCE_DIR}/bench/ui/draft_editor_bench.cpp)
  target_link_libraries(bench_draft_editor PRIVATE corvel_ui_harness benchmark::benchmark
    benchmark::benchmark_main)
  # Fallback glyphs for a CJK section: the window thread's share, the worker's build, memory.
  add_executable(bench_glyph_fallback ${CMAKE_SOURCE_DIR}/bench/ui/glyph_fallback_bench.cpp)
  target_link_libraries(bench_glyph_fallback PRIVATE corvel_ui_harness benchmark::benchmark
    benchmark::benchmark_main)
  # Frames with the main.tex editor on a 1 MB source, coloured and numbered.
  add_executable(bench_source_editor ${CMAKE_SOURCE_DIR}/bench/ui/source_editor_bench.cpp)
  target_link_libraries(bench_source_editor PRIVATE corvel_ui_harness benchmark::benchmark
    benchmark::benchmark_main)
  # The PDF view on the large paper: first page, one page against pdftoppm, scrolling, memory.
  add_executable(bench_pdf_view ${CMAKE_SOURCE_DIR}/bench/ui/pdf_view_bench.cpp)
  target_link_libraries(bench_pdf_view PRIVATE corvel_ui_harness benchmark::benchmark
    benchmark::benchmark_main)
  target_compile_definitions(bench_pdf_view PRIVATE CORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The start-up floor: a bare ImGui window built like corvel.
  add_executable(bench_bare_window ${CMAKE_SOURCE_DIR}/bench/ui/bare_window.cpp)
  target_link_libraries(bench_bare_window PRIVATE imgui::imgui)
  # corvel itself, reporting the time of its first presented frame.
  add_executable(bench_corvel_startup ${CMAKE_SOURCE_DIR}/src/main.cpp)
  target_compile_definitions(bench_corvel_startup PRIVATE CORVEL_STARTUP_PROBE)
  target_link_libraries(bench_corvel_startup PRIVATE corvel_ui imgui::imgui)
endif()
