# The layers of Folivo as one table: for every target, what it may use. docs/architecture.md
# draws the same table; this is the one the build holds to. FolivoLayerCheck.cmake checks it
# at configure time (folivo_check_layers, at the end of the top CMakeLists.txt):
#
# - links, transitively: whatever a target links, directly or through the project targets it
#   links, must be allowed to it; anything not allowed (a project target or an outside
#   library) is refused;
# - includes, per target: every "folder/file.h" or <folder/file.h> of ours that the target's
#   sources (and the headers beside them) include belongs to the target itself or to a target
#   it may use, or is a header allowed to it by path.
#
# A target may use what its row lists and, through every project target listed there, what
# that target may use. An entry is a project target, an outside library (Qt6::Widgets) or one
# of our headers by path (enhance/pixmend_api.h: an interface, not its library). Targets made
# in a folder that the table does not name (tests, test plug-ins, benchmarks, fuzzers) take
# their folder's row; ANY allows everything. Rows are in layer order, lowest first: a header
# that no target compiles a source beside belongs to the first target of its folder.

set(FOLIVO_TEST_KIT folivo_testing folivo_testmain_core folivo_testmain_gui GTest::gtest GTest::gmock
    GTest::gtest_main Threads::Threads Qt6::Test)

# Engine and language: plain C++ and Qt Core.
folivo_layer(folivo_leafdb USES ZLIB::ZLIB PkgConfig::BOTAN Threads::Threads)
# Test-only targets have rows only where the build makes them (FOLIVO_BUILD_TESTS).
if(FOLIVO_BUILD_TESTS)
    folivo_layer(folivo_leafdb_testing USES folivo_leafdb)
endif()
folivo_layer(folivo_lang USES Qt6::Core)
folivo_layer(folivo_lang_ui USES folivo_lang Qt6::Widgets)
# The scanner helper: the only program with libsane, and never a widget. The editor uses its
# messages (folivo_scan_protocol), never libsane.
folivo_layer(folivo_scan_protocol USES Qt6::Core)
folivo_layer(folivo_scan_sane USES folivo_scan_protocol PkgConfig::SANE)
folivo_layer(folivo-scan USES folivo_scan_sane Threads::Threads)
# The album model: no widgets.
folivo_layer(folivo_album USES folivo_lang folivo_leafdb Qt6::Core Qt6::Gui PkgConfig::BOTAN)
folivo_layer(folivo_resources USES folivo_album folivo_lang folivo_leafdb Qt6::Gui
    JPEG::JPEG PkgConfig::SNDFILE PkgConfig::PULSE PkgConfig::ALSA Threads::Threads dl)
# Qt Multimedia (and through it GStreamer) only here, for the editor's music fallback.
folivo_layer(folivo_media_qt USES folivo_resources Qt6::Multimedia)
# What every program with a window shares, then the page views.
folivo_layer(folivo_shell USES folivo_resources folivo_album folivo_lang_ui Qt6::Widgets)
folivo_layer(folivo_pages USES folivo_shell)
folivo_layer(folivo_export USES folivo_pages)
# Pixmend: the shell, never the page views.
folivo_layer(folivo_enhance USES folivo_shell ZLIB::ZLIB Threads::Threads)
folivo_layer(Pixmend USES folivo_enhance)
# The programs. The editor reaches Pixmend only through its interface header, loaded at run
# time; the command-line tools carry neither GUI program.
# The portable player's launcher: plain C++, linked statically; nothing of ours above it.
folivo_layer(folivo_runtime_format USES Folivo::NettleStatic)
folivo_layer(folivo-launch USES folivo_runtime_format Folivo::ZstdStatic)
folivo_layer(folivo-runtime-pack USES folivo_runtime_format Folivo::ZstdStatic)
folivo_layer(folivo_player USES folivo_export)
folivo_layer(FVPlayer USES folivo_player)
folivo_layer(folivo_editor USES folivo_export folivo_media_qt folivo_scan_protocol Qt6::PrintSupport
    enhance/pixmend_api.h)
folivo_layer(Folivo USES folivo_editor)
folivo_layer(folivo_flipbook USES folivo_resources folivo_lang Qt6::Widgets Threads::Threads
    PkgConfig::BOTAN
    export/html_export_api.h)
folivo_layer(flipbook USES folivo_flipbook)
folivo_layer(heifwebp USES PkgConfig::HEIF PkgConfig::WEBP resources/decoder_plugin_api.h)
folivo_layer(folivo-cli USES folivo_export folivo_flipbook)
folivo_layer(folivo-thumbnailer USES folivo_export)
folivo_layer(leafdb USES folivo_leafdb)
if(FOLIVO_BUILD_TESTS)
    folivo_layer(folivo_testing USES Qt6::Core GTest::gtest)
    folivo_layer(folivo_testmain_core USES folivo_testing Qt6::Core GTest::gtest)
    folivo_layer(folivo_testmain_gui USES folivo_testing folivo_shell GTest::gtest)
endif()
folivo_layer(folivo_content_gen USES Qt6::Gui)

# Tests and test plug-ins, by folder: what the folder's layer may use, and the test kit.
folivo_layer_folder(testing USES ${FOLIVO_TEST_KIT})
folivo_layer_folder(leafdb USES folivo_leafdb_testing ${FOLIVO_TEST_KIT})
folivo_layer_folder(lang USES folivo_lang_ui ${FOLIVO_TEST_KIT})
folivo_layer_folder(scanner USES folivo_scan_sane ${FOLIVO_TEST_KIT})
folivo_layer_folder(album USES folivo_album folivo_leafdb_testing ${FOLIVO_TEST_KIT})
folivo_layer_folder(resources USES folivo_media_qt ${FOLIVO_TEST_KIT})
folivo_layer_folder(shell USES folivo_shell ${FOLIVO_TEST_KIT})
folivo_layer_folder(pages USES folivo_pages ${FOLIVO_TEST_KIT})
folivo_layer_folder(export USES folivo_export ${FOLIVO_TEST_KIT})
folivo_layer_folder(enhance USES folivo_enhance ${FOLIVO_TEST_KIT})
folivo_layer_folder(player USES folivo_player ${FOLIVO_TEST_KIT})
folivo_layer_folder(portable USES folivo_runtime_format Folivo::ZstdStatic ${FOLIVO_TEST_KIT})
folivo_layer_folder(editor USES folivo_editor enhance/pixmend_api.h ${FOLIVO_TEST_KIT})
# The plug-ins' tests load the built plug-ins (and serve the web book to a browser).
folivo_layer_folder(plugins USES folivo_flipbook PkgConfig::HEIF PkgConfig::WEBP Qt6::Network
    ${FOLIVO_TEST_KIT})
folivo_layer_folder(tools USES folivo_export folivo_flipbook ${FOLIVO_TEST_KIT})
# The build step that writes both programs' language templates (with the shipped web
# exporter's messages), and the test that opens every window of both in every shipped
# language: the two that carry both programs.
folivo_layer(folivo-lang-template USES folivo_editor folivo_player folivo_flipbook)
if(FOLIVO_BUILD_TESTS)
    folivo_layer(lang_layout_test USES folivo_editor folivo_player ${FOLIVO_TEST_KIT})
endif()
# Benchmarks and fuzz targets sit above everything.
folivo_layer_folder(bench USES ANY)
folivo_layer_folder(fuzz USES ANY)
