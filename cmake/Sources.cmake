# The source folders, listed once for the desktop build (CMakeLists.txt) and the web build
# (src/app/web/CMakeLists.txt). Each sets its lists from the repository root OT_ROOT.
#
#   OT_ENGINE_SRC  the engine core: scene graph, components, loader, input, GUI, physics, assets
#   OT_GAME_SRC    the game's components
#   OT_GAME_DIRS   the game's folders under src/ (new game folders go here)
set(OT_GAME_DIRS state track cars scenery dashboard input screens options_drive autopilot)

file(GLOB OT_ENGINE_SRC CONFIGURE_DEPENDS ${OT_ROOT}/src/platform/*.cpp)

set(OT_GAME_SRC)
foreach(dir ${OT_GAME_DIRS})
  file(GLOB srcs CONFIGURE_DEPENDS ${OT_ROOT}/src/${dir}/*.cpp)
  list(APPEND OT_GAME_SRC ${srcs})
endforeach()

# The frame step every host shares (the browser builds it beside its own host).
set(OT_HOST_SRC ${OT_ROOT}/src/app/Host.cpp)
# The day's race on the host's side, which the browser shares (its board link is its own).
set(OT_DAILY_SRC ${OT_ROOT}/src/app/daily/DailyHost.cpp ${OT_ROOT}/src/app/daily/RunTally.cpp ${OT_ROOT}/src/app/Recorder.cpp ${OT_ROOT}/src/app/InputScript.cpp)
