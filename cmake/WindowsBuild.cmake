# The Windows build, cross-compiled with cmake/mingw-w64-x86_64.cmake and libjpeg-turbo built
# for Windows (scripts/setup.sh --windows): what needs no Qt, and its tests, which CTest runs
# under Wine (scripts/test-windows.sh). The slider's track arithmetic, the JPEG decoder, the
# decode scheduler with the machine's limits, the beat's grid; GoogleTest from its sources.
include_directories(${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/include)
# Windows 10 and later; wide (Unicode) API.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)

find_package(JPEG REQUIRED)
find_package(Threads REQUIRED)

# Everything links statically (GoogleTest too): nothing to export.
set(BUILD_SHARED_LIBS OFF)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/include/newtrackbar/newtrackbar_export.h CONTENT [[
// Made by cmake/WindowsBuild.cmake: the Windows build links statically, nothing is exported.
#pragma once
#define NEWTRACKBAR_EXPORT
#define NEWTRACKBAR_NO_EXPORT
]])

add_library(platform_types STATIC platform/core/Types.cpp)
target_compile_features(platform_types PUBLIC cxx_std_20)

add_library(track_geometry STATIC slider/TrackGeometry.cpp)
target_link_libraries(track_geometry PUBLIC platform_types)

# The picture pipeline's part without Qt: the decoder, the scheduler that runs decodes ahead,
# and what the machine allows them.
add_library(platform_decode STATIC platform/jpeg/JpegDecoder.cpp platform/jpeg/DecodeScheduler.cpp
  platform/jpeg/MachineLimitsWin32.cpp)
target_link_libraries(platform_decode PUBLIC JPEG::JPEG Threads::Threads)

# What the Win32 backend and the program stand on, as on Linux but without Qt: the component
# core, the slider, the JPEG picture with the Windows file read, and the viewer's own controls
# with the announcer. The core calls DefaultBackend(), which the backend defines.
add_library(platform_core STATIC platform/core/Application.cpp platform/core/Backend.cpp
  platform/core/Bitmap.cpp platform/core/Canvas.cpp platform/core/Component.cpp platform/core/Controls.cpp
  platform/core/Form.cpp platform/core/Guard.cpp platform/core/Image.cpp platform/core/Panel.cpp
  platform/core/Picture.cpp platform/core/SystemColors.cpp)
target_link_libraries(platform_core PUBLIC platform_types)
add_library(newtrackbar STATIC slider/UNewTrackBar.cpp slider/NewTrackBarDefinition.cpp)
target_link_libraries(newtrackbar PUBLIC platform_core track_geometry)
add_library(platform_jpeg STATIC platform/jpeg/JPEGImage.cpp platform/jpeg/FileReadWin32.cpp)
target_link_libraries(platform_jpeg PUBLIC platform_core platform_decode)
add_library(platform_announcer STATIC platform/core/Label.cpp platform/core/Shape.cpp platform/core/BitBtn.cpp
  platform/core/Timer.cpp platform/a11y/Announcer.cpp)
target_link_libraries(platform_announcer PUBLIC platform_core)

# The Windows backend under the core.
add_subdirectory(platform/win32)

if(ZOOMING_BUILD_TESTS)
  enable_testing()
  # GoogleTest from Debian's sources (libgtest-dev), built with its own flags, not ours.
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  get_directory_property(zooming_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${zooming_options}")

  # zooming_add_windows_test(NAME SOURCES a.cpp LIBS lib [ARGS arg...] [NO_MAIN])
  # One GoogleTest program, run by CTest through Wine (the toolchain's emulator).
  function(zooming_add_windows_test name)
    cmake_parse_arguments(ARG "NO_MAIN" "" "SOURCES;LIBS;ARGS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} $<IF:$<BOOL:${ARG_NO_MAIN}>,gtest,gtest_main>)
    add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS windows)
  endfunction()

  add_library(jpeg_fixtures STATIC tests/support/JpegFixtures.cpp tests/support/JpegCases.cpp)
  target_link_libraries(jpeg_fixtures PUBLIC platform_decode gtest)

  zooming_add_windows_test(slider_geometry_test SOURCES tests/slider/TrackGeometryTest.cpp LIBS track_geometry)
  zooming_add_windows_test(platform_beat_grid_test SOURCES tests/platform/core/BeatGridTest.cpp)
  zooming_add_windows_test(platform_jpeg_decoder_test SOURCES tests/platform/jpeg/JpegDecoderTest.cpp
    LIBS jpeg_fixtures)
  zooming_add_windows_test(platform_decode_scheduler_test SOURCES tests/platform/jpeg/DecodeSchedulerTest.cpp
    LIBS platform_decode)
  zooming_add_windows_test(platform_machine_limits_test SOURCES tests/platform/jpeg/MachineLimitsWin32Test.cpp
    LIBS platform_decode)
  # The core's rules, the file read, the ended decodes' wake and the announcer's pace, on the
  # fake backend where they need one.
  zooming_add_windows_test(platform_core_rules_test SOURCES tests/platform/core/TimerRulesTest.cpp
    tests/platform/core/ControlRulesTest.cpp tests/support/FakeBackend.cpp LIBS platform_announcer)
  zooming_add_windows_test(platform_file_read_test SOURCES tests/platform/jpeg/FileReadTest.cpp LIBS platform_jpeg)
  zooming_add_windows_test(platform_jpeg_wake_test SOURCES tests/platform/jpeg/JpegWakeTest.cpp
    tests/support/FakeBackend.cpp tests/support/NoDefaultBackend.cpp LIBS platform_jpeg jpeg_fixtures)
  zooming_add_windows_test(a11y_announcer_rules_test SOURCES tests/a11y/AnnouncerRulesTest.cpp
    tests/support/FakeBackend.cpp tests/support/NoDefaultBackend.cpp LIBS platform_announcer)

  # The viewer's key rules on their own: the keyboard jog and the J/K/L shuttle.
  add_library(viewer_keys STATIC viewer/KeyJog.cpp viewer/Shuttle.cpp)
  target_link_libraries(viewer_keys PUBLIC platform_types)
  zooming_add_windows_test(viewer_key_rules_test SOURCES tests/viewer/KeyJogTest.cpp tests/viewer/ShuttleRulesTest.cpp
    LIBS viewer_keys)

  # The test's own toolkit over the fake backend (tests/support/FakeToolkit.h): the suites that
  # need a toolkit's routing, paints and event loop run on it, as on Linux beside their Qt runs.
  add_library(fake_toolkit STATIC tests/support/FakeBackend.cpp tests/support/FakeToolkit.cpp)
  target_link_libraries(fake_toolkit PUBLIC newtrackbar gtest)
  zooming_add_windows_test(slider_rules_test NO_MAIN SOURCES tests/slider/NewTrackBarTest.cpp
    tests/slider/NewTrackBarMouseTest.cpp tests/support/FakeToolkitMain.cpp LIBS fake_toolkit)
  if(NOT TARGET viewer_form)  # the viewer's window, unless the program's build has it
    add_library(viewer_form STATIC viewer/Unit1.cpp viewer/Unit1Definition.cpp viewer/Pictures.cpp
      viewer/FrameAnnouncer.cpp)
    target_link_libraries(viewer_form PUBLIC newtrackbar platform_jpeg platform_announcer viewer_keys)
  endif()
  zooming_add_windows_test(viewer_stepping_test NO_MAIN SOURCES tests/viewer/ViewerFixture.cpp
    tests/viewer/SteppingTest.cpp tests/support/FakeToolkitMain.cpp LIBS viewer_form fake_toolkit jpeg_fixtures)
  # The slider's and the stepping suites once more on the Windows backend's own loop, timers,
  # windows and input.
  # Two lost grabs are the fake toolkit's alone: the host window is no form, whose deactivation
  # the backend watches (Wine takes no capture away when another window is activated), and real
  # input cannot bring a move with the left button up while the system holds it down.
  zooming_add_windows_test(slider_rules_win32_test SOURCES tests/slider/NewTrackBarTest.cpp
    tests/slider/NewTrackBarMouseTest.cpp tests/support/ToolkitWin32.cpp LIBS newtrackbar
    ARGS --gtest_filter=-*LostGrab*window_deactivated:*LostGrab*button_came_up_unseen)
  zooming_add_windows_test(viewer_stepping_win32_test SOURCES tests/viewer/ViewerFixture.cpp
    tests/viewer/SteppingTest.cpp tests/support/ToolkitWin32.cpp LIBS viewer_form jpeg_fixtures)
  zooming_add_windows_test(hostile_bad_file_test NO_MAIN SOURCES tests/hostile/BadFileMatrixTest.cpp
    tests/support/FakeToolkitMain.cpp LIBS viewer_form fake_toolkit jpeg_fixtures)
  # The bad-file matrix on the Windows backend's own windows too, read as the view shows in them.
  # The tests' scheme is set for the whole desktop while it runs: it runs alone.
  zooming_add_windows_test(hostile_bad_file_win32_test SOURCES tests/hostile/BadFileMatrixTest.cpp
    tests/support/ToolkitWin32.cpp LIBS viewer_form jpeg_fixtures)
  set_tests_properties(hostile_bad_file_win32_test PROPERTIES RUN_SERIAL TRUE)

  add_subdirectory(tests/platform/win32)

  # The fuzz target's corpora replayed through the decoder: the seeds, made first by the
  # corpus maker, and the folders in ZOOMING_JPEG_CORPORA (those fuzz/run.sh grows).
  set(ZOOMING_JPEG_CORPORA "" CACHE STRING "Further folders of JPEG fuzz inputs to replay")
  add_executable(make_fuzz_corpus fuzz/MakeCorpus.cpp)
  target_link_libraries(make_fuzz_corpus PRIVATE jpeg_fixtures)
  set(seeds ${PROJECT_BINARY_DIR}/fuzz-seeds)
  add_test(NAME jpeg_corpus_seeds COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}/jpeg ${seeds}/slider)
  add_test(NAME jpeg_corpus_make COMMAND make_fuzz_corpus ${seeds}/jpeg ${seeds}/slider)
  set_tests_properties(jpeg_corpus_seeds PROPERTIES FIXTURES_SETUP jpeg_seed_folders)
  set_tests_properties(jpeg_corpus_make PROPERTIES FIXTURES_REQUIRED jpeg_seed_folders
    FIXTURES_SETUP jpeg_seeds LABELS windows)
  zooming_add_windows_test(jpeg_corpus_replay_test NO_MAIN
    SOURCES tests/fuzz/JpegCorpusReplayTest.cpp fuzz/DecoderCheck.cpp LIBS platform_decode
    ARGS ${seeds}/jpeg ${ZOOMING_JPEG_CORPORA})
  set_tests_properties(jpeg_corpus_replay_test PROPERTIES FIXTURES_REQUIRED jpeg_seeds)
endif()

if(ZOOMING_BUILD_BENCH)
  add_subdirectory(bench/win32)
endif()

# The suites that drive the Windows backend with real input send it to whatever window is
# active, as the peers' test does: they run alone.
if(TEST slider_rules_win32_test AND TEST viewer_stepping_win32_test)
  set_tests_properties(slider_rules_win32_test viewer_stepping_win32_test PROPERTIES RUN_SERIAL TRUE)
endif()

# The program, zooming.exe, and its packages.
add_subdirectory(packaging/windows)
