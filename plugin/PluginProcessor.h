#pragma once

#include "Folders.h"
#include "PluginIdentity.h"
#include "XmlText.h"

#include "models/BluesBreakerOverdrive2.h"
#include "models/CJOverdrive2.h"
#include "models/LittleGreenOverdrive2.h"
#include "models/OCDOverdrive2.h"
#include "models/TS9Overdrive2.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// A float shared between threads without tearing, copyable like a plain
// float. The program slots are written by the parameter listener (on whatever
// thread a host automates from) and read by the editor and the state writers.
// Loads and stores are sequentially consistent, like the parameters' own: the
// listener stores a slot and then reads the parameter again, and every thread
// must see the two in that order.
class SharedFloat
{
public:
    SharedFloat (float v = 0.0f) noexcept : value (v) {}
    SharedFloat (const SharedFloat& other) noexcept : value (other.get()) {}
    SharedFloat& operator= (const SharedFloat& other) noexcept { set (other.get()); return *this; }
    SharedFloat& operator= (float v) noexcept { set (v); return *this; }
    operator float() const noexcept { return get(); }
    float get() const noexcept { return value.load(); }
    void set (float v) noexcept { value.store (v); }

private:
    std::atomic<float> value;
};

// The audio processor of Torvane XR7114: owns the five pedal models, the eight
// host parameters and twelve programs of two channels (A and B), runs the
// chosen model on the host's audio with crossfaded model switching and an
// on/off fade, and saves and restores everything as vantikPatch XML.
class TorvaneXR7114AudioProcessor : public juce::AudioProcessor,
                                    public juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int numPrograms = 12;
    static constexpr int numHostParameters = 8;
    static constexpr int numModels = 5;
    static constexpr int numChannels = 2;

    // Host parameter indices.
    enum HostParameter
    {
        onBypassIndex,
        inputVolIndex,
        overdriveTypeIndex,
        overdriveIndex,
        toneIndex,
        levelIndex,
        dryWetIndex,
        oversamplingIndex
    };

    // Pedal-model indices, the choices of "overdriveType".
    enum ModelIndex
    {
        bluesBreakerIndex,
        cjIndex,
        littleGreenIndex,
        ocdIndex,
        ts9Index
    };

    // One record per host parameter, used by the program defaults and the
    // patch readers and writers.
    struct ParameterInfo
    {
        int parameterIndex = 0;
        juce::String name;
        int maxValue = 0;        // 0 marks the boolean; 1 for the floats; choices - 1 for a choice
        bool isChoice = false;
        float defaultValue = 0;  // in plain units

        // A boolean keeps its value, a choice index is divided by
        // (choices - 1 + 0.000001), a float by its range maximum.
        float plainToNormalised (float plain) const;
    };

    // The on/off switch counts as on from 0.5 up, wherever it is read.
    static bool isSwitchOn (float normalised) noexcept { return normalised >= 0.5f; }

    // The index a choice's normalised value stands for: last x value in
    // float, rounded to the nearest integer (ties to even).
    static int choiceIndexFor (float normalised, int last) noexcept { return juce::roundToInt (normalised * (float) last); }

    // Preset paths longer than this are not stored: no file system opens
    // them, and the bound keeps the largest state the writer can produce (24
    // paths whose every character the XML writer spells as a 10-byte
    // character reference) inside what the state reader accepts.
    static constexpr int maxPresetPathLength = 1024;
    static_assert (maxPresetPathLength * (sizeof ("&#1114111;") - 1) <= torvane::maxXmlValueBytes,
                   "the longest stored path, every character a reference, must read back");

    // The channel a number stands for: 1 is B, anything else A.
    static constexpr int safeChannel (int channel) noexcept { return channel == 1 ? 1 : 0; }

    struct ProgramSlot
    {
        std::atomic<int> activeChannel { 0 };   // 0 = A, 1 = B
        SharedFloat value[numChannels][numHostParameters];

        // The preset file of each channel, relative to the presets folder.
        // Written and read from any thread but the audio thread (state
        // restores on the host's thread, the editor on the message thread),
        // so the strings are guarded. The channel goes through safeChannel.
        // A path that is not strict UTF-8 (a surrogate, an overlong form,
        // bytes of no character: what a file name may hold) or is longer
        // than maxPresetPathLength leaves the stored one as it is: the state
        // writer would spell it as text that its reader refuses.
        juce::String getPresetPath (int channel) const;
        void setPresetPath (int channel, const juce::String& path);
        // Whether setPresetPath stores the path (so a save can refuse at once
        // a file whose path no channel could name).
        static bool canStorePresetPath (const juce::String& path);

    private:
        juce::String presetPath[numChannels];
        juce::CriticalSection presetPathLock;
    };

    TorvaneXR7114AudioProcessor();
    ~TorvaneXR7114AudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void prepareToPlay (double sampleRate, int expectedBlockSize) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // A host's own bypass: the input passes as the framework passes it.
    using AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;

    //==============================================================================
    // Parameter listener: runs on the thread that changed the parameter.
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // Stores the parameter's value (snapped to its steps) in the current
    // program's active channel and queues it for the models; the audio thread
    // hands it over at the start of its next block. Never locks or waits.
    void storeParameterChange (int index, float value);

    // The A/B switch: the current program's active channel becomes the given
    // one (0 = A, 1 = B), and that channel's stored values become the live
    // sound, each value announced to the host.
    void applyChannel (int channel);

    juce::String getParameterNameAt (int index) const;
    const ParameterInfo* getParameterInfo (int index) const;
    juce::RangedAudioParameter* getHostParameter (int index) const;

    // The normalised value host parameter index holds once given this one,
    // as it plays: limited to 0..1 and snapped to its steps; for the switch
    // 0 or 1, on from 0.5 up as isSwitchOn reads it. Every value a program
    // stores is one of these.
    float legalValue (int index, float normalised) const;

    //==============================================================================
    // Patch XML: host state chunks and preset files. The preset-file form of
    // createStateXml holds the current program's active channel;
    // createPresetXml holds any program's channel (the channel as safeChannel
    // reads it, the program limited to 0..11).
    std::unique_ptr<juce::XmlElement> createStateXml (bool presetFile) const;
    std::unique_ptr<juce::XmlElement> createPresetXml (int program, int channel) const;
    std::unique_ptr<juce::XmlElement> createCurrentProgramStateXml() const;
    // A preset (presetFile true): 0 when nothing was applied (no vantikPatch
    // or Properties, or no value that reads), 2 when made for another
    // product (nothing applied), 1 loaded, 4 loaded but made by a newer
    // version. A full state: 5.
    int readStateOrPresetXml (const juce::XmlElement* xml, bool presetFile);
    bool readCurrentProgramState (const juce::XmlElement* xml);
    bool presetDiffersFromCurrent (const juce::XmlElement* xml) const;

    void setCurrentPresetPath (const juce::String& path);
    juce::String getCurrentPresetPath() const;
    juce::String getPresetPath (int channel) const;

    // Preset files on disk, for the preset menu and the save browser.
    // Patch text larger than this, or nesting elements deeper than
    // maxPatchDepth, is refused before it is parsed: the bounds of every
    // text the plug-in reads (XmlText.h).
    static constexpr size_t maxPatchTextBytes = torvane::maxXmlTextBytes;
    static constexpr int maxPatchDepth = torvane::maxXmlDepth;

    // Parses patch text (UTF-8, optionally with a byte order mark, or UTF-16
    // with one) after checking its size, encoding and structure
    // (torvane::parseXmlText); null when it is refused or does not parse. No
    // entity is ever loaded from a file.
    static std::unique_ptr<juce::XmlElement> parsePatchText (const void* data, size_t numBytes);
    // Parses a host state chunk ("VC2!", a 32-bit little-endian byte count,
    // the UTF-8 text) exactly as setStateInformation does; null when it is
    // refused or does not parse. Which document it holds is left to the caller.
    static std::unique_ptr<juce::XmlElement> parseStateChunkData (const void* data, int sizeInBytes);
    // Reads and parses a preset file: only a regular file inside the presets
    // folder, within the size bound (torvane::readXmlFile); null when it is
    // missing, outside, too large or refused.
    static std::unique_ptr<juce::XmlElement> readPatchFile (const juce::File& file);
    // Loads a preset file into the current program's active channel: the
    // result code of readStateOrPresetXml (0 also for a file that cannot be
    // read or lies outside the presets folder). The preset path and
    // presetChanged are left to the caller.
    int loadPresetFile (const juce::File& file);
    // Writes the current values, those of a program's channel, or a preset
    // document made earlier (createPresetXml) as a preset file, creating
    // missing parent folders. False, and nothing written, when no stored
    // preset path names the file exactly (torvane::PresetsFolder::
    // presetPathOf: outside the presets folder, say) or it is a folder; false
    // when it cannot be written, and then an existing file keeps its old
    // contents and no folder made for it stays.
    bool savePresetFile (const juce::File& file) const;
    bool savePresetFile (const juce::File& file, int program, int channel) const;
    static bool savePresetFile (const juce::File& file, const juce::XmlElement& preset);

    //==============================================================================
    // Meters of the current model, read by the editor.
    float getMeterLevel() const;
    float getClipLevel() const;
    int getCurrentModelIndex() const { return currentModel.load (std::memory_order_relaxed); }

    // State of the fades and the parameter hand-over, for tests and tools;
    // read them only while no block is being processed.
    bool isModelSwitchPending() const { return modelSwitchPending; }
    int getRequestedModelIndex() const { return requestedModel; }
    float getBypassGain() const { return bypassGain; }
    int getFadeLength() const { return fadeLength; }
    bool hasPendingParameterChanges() const { return pendingParameterMask.load() != 0; }

    ProgramSlot& getProgramSlot (int index) { return programs[(size_t) juce::jlimit (0, numPrograms - 1, index)]; }
    bool isPrepared() const { return prepared; }
    // Every model holds the current values: false before the first prepare
    // and while a whole program waits for the audio thread.
    bool areModelsSynced() const { return modelsSynced.load(); }
    PedalModelBase& getModel (int index) { return *models[(size_t) juce::jlimit (0, numModels - 1, index)]; }

    // The sample rates the models are built for; prepareToPlay with any
    // other rate leaves them alone and the processor outputs silence until
    // it is prepared with a usable one.
    static constexpr double minSampleRate = 1000.0;
    static constexpr double maxSampleRate = 1536000.0;

    // Change flags for the editor's poll.
    std::atomic<bool> presetChanged { false };
    std::atomic<bool> parametersChanged { false };
    std::atomic<bool> channelChanged { false };

private:
    // Whole programs (a program change, a restored state, a loaded preset,
    // the A/B switch) are applied one at a time: the applying thread writes
    // the values into the parameters (each reaches the host and the
    // listener), and the audio thread takes them over at its next block
    // start. Settings equal to those playing simply go on; others fade the
    // output out, bring every model up to date at once and fade back in.
    // A VST3 host hears of the values from the audio thread, at the end of
    // the next block (reportPlayingValues).
    template <typename WriteValues>
    void applyWholeProgram (WriteValues&& writeValues)
    {
        const juce::ScopedLock lock (programApplyLock);
        wholeProgramWrites.fetch_add (1);
        programApply.store (programWriting);
        modelsSynced = false;
        writeValues();
        programApply.store (prepared ? programWaiting : programIdle, std::memory_order_release);
        wholeProgramWrites.fetch_add (1);
        if (wrapperType == wrapperType_VST3)
            playingValuesToReport.store (true);
    }

    void initialiseProgramSlots();
    void storeHeldValue (int index, float value);
    void writeProgramValue (int index, float value);
    void selectBeforeRestoring (int program, int channel);
    float currentValue (int index) const;
    int currentChoice (int index) const;
    int chosenModel() const;
    bool isFullyOff() const;
    void dispatchPendingParameterChanges();
    void dispatchParameterUpdate (int index);
    void handToModels (int index);
    void announce (int modelParameter);
    void announceTo (int model, int modelParameter);
    void catchUp (int model);
    void beginModelSwitch();
    void applyOversamplingChange();
    void startModelAfresh (int index);
    void pushAllParametersToModels();
    void takeOverProgram();
    void reportPlayingValues();
    void renderBlock (juce::AudioBuffer<float>& buffer);
    bool settingsDifferFromPlaying() const;
    void fadeProgramInput (juce::AudioBuffer<float>& buffer, int start, int n, int channels);
    void fadeProgramOutput (juce::AudioBuffer<float>& buffer, int start, int n, int channels);
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int n, bool onNow);
    void allocateScratch (int size);

    // Patch XML helpers.
    void writeChannelValues (juce::XmlElement& parent, int program, int channel) const;
    void writeParameterValue (juce::XmlElement& parent, int program, int channel,
                              int parameterIndex, int maxValue, bool isChoice) const;
    void readPresetValuesIntoProgram (const juce::XmlElement* firstValue, int program, int channel);
    void applyPresetValuesToParameters (const juce::XmlElement* firstValue);

    std::unique_ptr<juce::XmlElement> lastStateXml;
    int blockSize = 512;
    int allocatedBlockSize = 0;
    std::atomic<int> currentProgram { 0 }; // written by program changes, read by the listener on any thread

    // Listener calls under way, counted under the parity of the epoch they
    // began in, so a restore can wait for every call that may still store
    // into the program and channel it has just replaced
    // (selectBeforeRestoring). Sequentially consistent, as are the program
    // and channel the calls read.
    std::atomic<uint32_t> listenerEpoch { 0 };
    std::array<std::atomic<int>, 2> listenersInFlight {};
    std::array<ProgramSlot, numPrograms> programs;
    std::vector<std::unique_ptr<ParameterInfo>> parameterInfos;

    juce::AudioParameterBool* onBypassParam = nullptr;
    juce::AudioParameterFloat* inputVolParam = nullptr;
    juce::AudioParameterChoice* overdriveTypeParam = nullptr;
    juce::AudioParameterFloat* overdriveParam = nullptr;
    juce::AudioParameterFloat* toneParam = nullptr;
    juce::AudioParameterFloat* levelParam = nullptr;
    juce::AudioParameterFloat* dryWetParam = nullptr;
    juce::AudioParameterChoice* oversamplingParam = nullptr;
    std::array<juce::RangedAudioParameter*, numHostParameters> hostParameters {};

    bool prepared = false;
    std::atomic<bool> modelsSynced { false };

    CJOverdrive2 cjModel;
    BluesBreakerOverdrive2 bluesBreakerModel;
    LittleGreenOverdrive2 littleGreenModel;
    OCDOverdrive2 ocdModel;
    TS9Overdrive2 ts9Model;
    // In pedal-model index order: BluesBreaker, CJ, LittleGreen, OCD, TS9.
    const std::array<PedalModelBase*, numModels> models;

    int fadeLength = 2048;
    float inverseFadeLength = 1.0f / 2048.0f;
    std::vector<float> dryBufferL, dryBufferR;
    bool onState = true;
    int bypassFadeCounter = 0;
    float bypassFadeStep = 0.0f;
    float bypassGain = 1.0f;
    float bypassTarget = 1.0f;
    std::vector<float> switchBufferL, switchBufferR;
    std::atomic<int> currentModel { 0 };
    int requestedModel = 0;
    bool modelSwitchPending = false;
    float switchGain = 0.0f;
    float switchStep = 0.0f;
    int lastOversamplingIndex = 0;

    // Host parameters changed since the audio thread last looked, one bit per
    // index, and for each index the number of its last change, so the audio
    // thread can apply them in the order the host made them. Set by the
    // listener on any thread, taken by the audio thread at block start: the
    // models are only ever touched by the audio thread, or while processing
    // is suspended.
    std::atomic<uint32_t> pendingParameterMask { 0 };
    std::atomic<uint32_t> parameterChangeCount { 0 };
    std::array<std::atomic<uint32_t>, numHostParameters> lastChangeNumber {};

    // Models restarted and prepared that have not processed audio since: a
    // new oversampling factor is applied to them at once, with no fade.
    uint32_t freshModels = 0;

    // Per model, the model parameters (one bit each) whose changes were
    // announced only to the requested model since it was last restarted: a
    // model that comes back by a turned crossfade catches up on them.
    std::array<uint32_t, numModels> missedChanges {};

    // The knob values the models were last given, per host parameter.
    std::array<float, numHostParameters> heldValues {};

    // A whole program: being written, waiting for the audio thread, or none.
    enum ProgramApplyState { programIdle, programWriting, programWaiting };
    juce::CriticalSection programApplyLock;
    std::atomic<int> programApply { programIdle };

    // Whole programs written, counted up once as one begins and once as it
    // ends (odd while one is being written), and whether a VST3 host still
    // has to hear of the last one: the audio thread reports the values that
    // play when the count stood still, and even, across its reading of them.
    // The processor's own listener passes by the thread that reports them.
    std::atomic<uint32_t> wholeProgramWrites { 0 };
    std::atomic<bool> playingValuesToReport { false };
    std::atomic<std::thread::id> reportingThread {};
    static_assert (std::atomic<std::thread::id>::is_always_lock_free);

    // The audio thread's fade around a whole program: out (the output falls
    // to silence), then in (the input rises from silence into the restarted
    // models). An input fade turned round half way holds its gain while the
    // output fades out.
    enum class ProgramFade { none, out, in };
    ProgramFade programFade = ProgramFade::none;
    int programFadeLength = 480;
    int programFadePosition = 0;   // samples left of a fade out, done of a fade in
    float programInputGain = 1.0f;

    // prepareToPlay was given a rate the models cannot run at.
    bool unusableSampleRate = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvaneXR7114AudioProcessor)
};
