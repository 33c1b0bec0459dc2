# The window host: SDL2 window and input, OpenGL 3.3 core drawing, Dear ImGui
# draw lists for the UI, SDL_mixer sound. Included by the top-level
# CMakeLists.txt when the libraries are present.
pkg_check_modules(DESKTOP_SDL IMPORTED_TARGET sdl2 SDL2_mixer)
pkg_check_modules(DESKTOP_IMGUI IMPORTED_TARGET imgui)
find_package(OpenGL)
if(DESKTOP_SDL_FOUND AND DESKTOP_IMGUI_FOUND AND OPENGL_FOUND)
  throttle_layer(throttle_desktop DIRS desktop SEES ALL LIBS throttle_platform PkgConfig::DESKTOP_SDL PkgConfig::DESKTOP_IMGUI
                 OpenGL::GL)
  target_compile_definitions(throttle_desktop PRIVATE GL_GLEXT_PROTOTYPES=1
                             THROTTLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(THROTTLE_HAS_DESKTOP ON)
else()
  message(STATUS "throttle: SDL2, SDL2_mixer, imgui or OpenGL missing; building without the window host")
endif()
