// Compiled with TORVANE_SCALAR_DSP=1 against torvane_dsp_scalar: the models
// of this file are the plain scalar build of the engine.

#include "ChainRender.h"

#include "models/BluesBreakerOverdrive2.h"
#include "models/CJOverdrive2.h"
#include "models/LittleGreenOverdrive2.h"
#include "models/OCDOverdrive2.h"
#include "models/TS9Overdrive2.h"

#if ! TORVANE_SCALAR_DSP
 #error "this file renders through the scalar build of the engine"
#endif

std::vector<float> chainrender::renderScalar (const Script& script)
{
    return renderPedal<BluesBreakerOverdrive2, CJOverdrive2, LittleGreenOverdrive2, OCDOverdrive2, TS9Overdrive2> (script);
}
