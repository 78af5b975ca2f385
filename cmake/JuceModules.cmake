# The JUCE modules are compiled exactly once, into the static library
# torvane_juce. The plug-in's shared code, the tests and the tools all link it,
# so touching project code never recompiles JUCE.

add_library(torvane_juce STATIC)

target_link_libraries(torvane_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    PUBLIC
        juce::juce_recommended_config_flags)

set(TORVANE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    # The end-to-end tests load the built VST3 and LV2 plug-ins through
    # JUCE's own hosting classes.
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1)

target_compile_definitions(torvane_juce
    PUBLIC ${TORVANE_JUCE_DEFINITIONS}
    INTERFACE $<TARGET_PROPERTY:torvane_juce,COMPILE_DEFINITIONS>)

target_include_directories(torvane_juce
    INTERFACE $<TARGET_PROPERTY:torvane_juce,INCLUDE_DIRECTORIES>)

set_target_properties(torvane_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
