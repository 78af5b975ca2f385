// Counts every heap allocation made on the audio thread while the processor
// runs blocks: parameter changes of every kind (knobs, model switches,
// oversampling changes, on/off), whole programs taken over, timer ticks
// between blocks, and blocks larger than prepared. After prepareToPlay the
// count must stay at zero.
//
// This binary replaces the global allocation functions (operator new and
// the C allocator, which JUCE's HeapBlock uses), so it has a main of its own.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    thread_local bool counting = false;
    std::atomic<long> allocations { 0 };

    void count()
    {
        if (counting)
            allocations.fetch_add (1, std::memory_order_relaxed);
    }

    struct CountingScope
    {
        CountingScope() { counting = true; }
        ~CountingScope() { counting = false; }
    };
}

extern "C"
{
    void* malloc (size_t n) { count(); return __libc_malloc (n); }
    void* calloc (size_t n, size_t size) { count(); return __libc_calloc (n, size); }
    void* realloc (void* p, size_t n) { count(); return __libc_realloc (p, n); }
    void free (void* p) { __libc_free (p); }
}

void* operator new (std::size_t n)
{
    count();
    if (void* p = __libc_malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t n) { return operator new (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { count(); return __libc_malloc (n == 0 ? 1 : n); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { count(); return __libc_malloc (n == 0 ? 1 : n); }
void* operator new (std::size_t n, std::align_val_t a)
{
    count();
    if (void* p = __libc_memalign ((size_t) a, n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t n, std::align_val_t a) { return operator new (n, a); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }

TEST (NoAllocation, CountingWorks)
{
    CountingScope scope;
    const long before = allocations.load();
    auto* p = new int (3);
    delete p;
    void* q = std::malloc (16);
    std::free (q);
    EXPECT_EQ (allocations.load() - before, 2);
}

TEST (NoAllocation, ProcessBlockNeverAllocatesAfterPrepare)
{
    // In the VST3 format the block after a whole program, bypassed by the
    // host or not, reports the values that play.
    for (auto wrapper : { juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_VST3 })
    for (int layout : { 1, 2 })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        ProcessorRig rig;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        rig.prepare (48000.0, 256, layout, layout);
        std::mt19937 random (1234);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        juce::AudioBuffer<float> buffer (layout, 1024);
        juce::MidiBuffer midi;

        // Programs and channels that differ, so a whole program applied is
        // taken over with its fade and the models' restart on the audio thread.
        for (int program = 0; program < TorvaneXR7114AudioProcessor::numPrograms; ++program)
            for (int channel = 0; channel < 2; ++channel)
                for (int index = 1; index < TorvaneXR7114AudioProcessor::numHostParameters; ++index)
                    rig->getProgramSlot (program).value[channel][index] = unit (random);
        juce::MemoryBlock state;
        rig->getStateInformation (state);

        const long before = allocations.load();
        for (int block = 0; block < 3000; ++block)
        {
            // Outside the audio thread's share: whole programs applied.
            if (block % 40 == 20)
            {
                switch ((block / 40) % 3)
                {
                    case 0: rig->setCurrentProgram ((int) (random() % 12)); break;
                    case 1: rig->applyChannel ((block / 120) % 2); break;
                    default:
                        rig->setCurrentProgram ((int) (random() % 12));
                        rig->setStateInformation (state.getData(), (int) state.getSize());
                        break;
                }
            }

            // And the host moves parameters.
            if (block % 3 == 0)
            {
                const int index = (int) (random() % 8);
                float v = unit (random);
                if (index == TorvaneXR7114AudioProcessor::onBypassIndex)
                    v = block % 60 < 50 ? 1.0f : 0.0f;
                rig.set (index, v);
            }

            // Every fifth block is larger than prepared.
            const int n = block % 5 == 0 ? 1024 : 1 + (int) (random() % 256);
            for (int c = 0; c < layout; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, 0.8f * std::sin (0.01f * (float) (block * 1024 + i)));
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), layout, n);

            CountingScope scope;
            const juce::ScopedLock lock (rig->getCallbackLock());
            if (block % 40 == 21)
                rig->processBlockBypassed (view, midi);
            else
                rig->processBlock (view, midi);
        }
        EXPECT_EQ (allocations.load() - before, 0) << "channels " << layout << ", " << juce::AudioProcessor::getWrapperTypeDescription (wrapper);
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceSystem;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
