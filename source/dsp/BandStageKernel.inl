// The band stage's kernel, written once over the eight-lane vector type V: [vector k | vector k + 1].
// Included by EngineSse2.cpp and EngineAvx2.cpp inside an anonymous namespace, after each defines V
// (and the delay line's runLine), so that the two compilations never share a symbol. The state
// it reads is plain data; no inline function of a shared header is compiled here.
//
// V provides, beyond the crossover's and the delay line's: fromHalves (lo, hi) and lo () / hi ()
// (the two vectors), lowHalves / highHalves (a, b) ([a lo | b lo], [a hi | b hi]), min, max, abs,
// isZero, equalsOne, and sumBands and sumBandsOfEight (the fixed-order sum of sixteen bands, for
// one sample or for eight).

constexpr float kWidthFactor = 0.707f;   // deliberately 0.707, not 1/sqrt(2): unity width gives 0.999698
constexpr int kMaxChunk = BlockCrossover::kMaxBlock;

// The ramps of two band vectors as one: a kind's four vectors are always aimed, advanced and
// snapped together, so the two share their step count.
struct PairRamp
{
    V current, target, step;
    int remaining;

    PairRamp (const LinearRamp& a, const LinearRamp& b) noexcept
        : current (V::fromHalves (a.current.v, b.current.v)), target (V::fromHalves (a.target.v, b.target.v)),
          step (V::fromHalves (a.step.v, b.step.v)), remaining (a.remaining) {}

    void keep (LinearRamp& a, LinearRamp& b) const noexcept
    {
        a.current.v = current.lo();
        b.current.v = current.hi();
        a.remaining = b.remaining = remaining;
    }

    V next() noexcept
    {
        if (remaining > 0)
        {
            --remaining;
            current = current + step;
            return current;
        }
        return target;
    }

    // Every value from now on is the target (see LinearRamp::isSteady).
    bool isSteady() const noexcept { return remaining == 0 || step.isZero(); }
    void skip (int n) noexcept { remaining = remaining > n ? remaining - n : 0; }
};

// Accumulators of two band vectors, held in registers over a chunk.
struct PairMeters
{
    V sideMax, sideMin, peakL, peakR;

    PairMeters (const BandStage& s, int k) noexcept
        : sideMax (pairOf (s.sideMaximum, k)), sideMin (pairOf (s.sideMinimum, k)), peakL (pairOf (s.peakLeft, k)),
          peakR (pairOf (s.peakRight, k)) {}

    template <size_t n>
    static V pairOf (const Vec4 (&v)[n], int k) noexcept { return V::fromHalves (v[k].v, v[k + 1].v); }
    template <size_t n>
    static void keep (V x, Vec4 (&v)[n], int k) noexcept
    {
        v[k].v = x.lo();
        v[k + 1].v = x.hi();
    }

    void keep (BandStage& s, int k) const noexcept
    {
        keep (sideMax, s.sideMaximum, k);
        keep (sideMin, s.sideMinimum, k);
        keep (peakL, s.peakLeft, k);
        keep (peakR, s.peakRight, k);
    }
};

// Sample i's outputs of the pair of vectors p: [i][p] eight floats.
using PairBlock = float[kMaxChunk][2][8];

// Sample i's delayed band vector k, [left 4 | right 4], at [k][i].
using DelayedBlock = float[4][kMaxChunk][8];

// Vector k's Haas delays, [left 4 | right 4], for the chunk: one for all while the ramps hold their
// targets (returns false), else one per sample (returns true).
bool haasDelays (BandControls& controls, int k, int m, float (&delays)[kMaxChunk][8]) noexcept
{
    const V minDelay = V::broadcast (1.0f), maxDelay = V::broadcast (HaasDelayLine::capacityAsFloat - 1.0f);
    const V scale = V::broadcast (controls.maxDelayScale);
    auto delayFor = [&] (V a) noexcept { const V a2 = a * a; return V::min (V::max (scale * (a2 * a2), minDelay), maxDelay); };

    auto& left = controls.ramps[BandControls::haasLeftRamp][k];
    auto& right = controls.ramps[BandControls::haasRightRamp][k];
    PairRamp haas (left, right);   // both glides take the same number of steps
    const bool gliding = ! haas.isSteady();
    if (gliding)
    {
        for (int i = 0; i < m; ++i)
            delayFor (haas.next()).store (delays[i]);
    }
    else
    {
        delayFor (haas.target).store (delays[0]);
        haas.skip (m);
    }
    haas.keep (left, right);
    return gliding;
}

// Vector k through its delay line: delayed[k][i].
void delayVector (BandStage& s, BandControls& controls, int k, const float* bands, int m, DelayedBlock& delayed) noexcept
{
    constexpr size_t kStride = 4 * BlockCrossover::kLanes;   // floats from one sample's bands to the next
    alignas (32) float delays[kMaxChunk][8];
    const size_t delayStride = haasDelays (controls, k, m, delays) ? 1 : 0;
    runLine (s.delayLines[k], delays[0], delayStride, bands + 8 * k, kStride, delayed[k][0], m);
}

// Balance, width, gain, the meters and the correlation sums (products and squares of each band's
// left and right outputs, before solo and mute, as the meters) of vectors k and k + 1: out[i][k / 2].
// The sums ride in the stage's loop: on AVX2 its registers hold them without spilling.
void shapePair (BandStage& s, BandControls& controls, int k, const DelayedBlock& delayed, int m,
                PairBlock& outLeft, PairBlock& outRight) noexcept
{
    auto& ramps = controls.ramps;
    PairRamp panLeft (ramps[BandControls::panLeftRamp][k], ramps[BandControls::panLeftRamp][k + 1]);
    PairRamp panRight (ramps[BandControls::panRightRamp][k], ramps[BandControls::panRightRamp][k + 1]);
    PairRamp width (ramps[BandControls::widthRamp][k], ramps[BandControls::widthRamp][k + 1]);
    PairRamp gain (ramps[BandControls::gainRamp][k], ramps[BandControls::gainRamp][k + 1]);
    PairMeters meters (s, k);
    V product = PairMeters::pairOf (s.blockProduct, k), leftEnergy = PairMeters::pairOf (s.blockLeftEnergy, k),
      rightEnergy = PairMeters::pairOf (s.blockRightEnergy, k);
    const V w = V::broadcast (kWidthFactor);
    const int p = k / 2;

    // `next` gives the four ramps' values for one sample.
    auto stage = [&] (auto next) noexcept
    {
        for (int i = 0; i < m; ++i)
        {
            V panL, panR, wid, g;
            next (panL, panR, wid, g);
            const V ofK = V::load (delayed[k][i]), ofNext = V::load (delayed[k + 1][i]);
            const V l1 = V::lowHalves (ofK, ofNext) * panL;
            const V r1 = V::highHalves (ofK, ofNext) * panR;

            const V mid = (l1 + r1) * w;
            const V side = (l1 - r1) * w;
            const V side2 = side * wid;
            const V l2 = (mid + side2) * w;
            const V r2 = (mid - side2) * w;

            const V l3 = l2 * g;
            const V r3 = r2 * g;

            const V difference = l3 - r3;
            meters.sideMax = V::max (meters.sideMax, difference);
            meters.sideMin = V::min (meters.sideMin, difference);
            meters.peakL = V::max (meters.peakL, V::abs (l3));
            meters.peakR = V::max (meters.peakR, V::abs (r3));
            product = product + l3 * r3;
            leftEnergy = leftEnergy + l3 * l3;
            rightEnergy = rightEnergy + r3 * r3;
            l3.store (outLeft[i][p]);
            r3.store (outRight[i][p]);
        }
    };
    if (panLeft.isSteady() && panRight.isSteady() && width.isSteady() && gain.isSteady())
    {
        // Steady ramps give their targets: no per-sample bookkeeping.
        const V panL = panLeft.target, panR = panRight.target, wid = width.target, g = gain.target;
        stage ([&] (V& a, V& b, V& c, V& d) noexcept { a = panL; b = panR; c = wid; d = g; });
        panLeft.skip (m);
        panRight.skip (m);
        width.skip (m);
        gain.skip (m);
    }
    else
    {
        stage ([&] (V& a, V& b, V& c, V& d) noexcept { a = panLeft.next(); b = panRight.next(); c = width.next(); d = gain.next(); });
    }
    panLeft.keep (ramps[BandControls::panLeftRamp][k], ramps[BandControls::panLeftRamp][k + 1]);
    panRight.keep (ramps[BandControls::panRightRamp][k], ramps[BandControls::panRightRamp][k + 1]);
    width.keep (ramps[BandControls::widthRamp][k], ramps[BandControls::widthRamp][k + 1]);
    gain.keep (ramps[BandControls::gainRamp][k], ramps[BandControls::gainRamp][k + 1]);
    meters.keep (s, k);
    PairMeters::keep (product, s.blockProduct, k);
    PairMeters::keep (leftEnergy, s.blockLeftEnergy, k);
    PairMeters::keep (rightEnergy, s.blockRightEnergy, k);
}

// Solo and mute of vectors k and k + 1, after the meters (which go on showing every band): left
// out while every band of the pair is heard, so that the output is then exactly the unmonitored one.
void applyHeard (BandControls& controls, int k, int m, PairBlock& outLeft, PairBlock& outRight) noexcept
{
    PairRamp heard (controls.heard[k], controls.heard[k + 1]);
    const int p = k / 2;
    if (heard.isSteady() && heard.target.equalsOne())
    {
        heard.skip (m);
    }
    else
    {
        for (int i = 0; i < m; ++i)
        {
            const V h = heard.next();
            (V::load (outLeft[i][p]) * h).store (outLeft[i][p]);
            (V::load (outRight[i][p]) * h).store (outRight[i][p]);
        }
    }
    heard.keep (controls.heard[k], controls.heard[k + 1]);
}

// The mono check's crossfade at k (0: the stereo output as it is, 1: (L + R) / 2 on both).
void mixToMono (float& left, float& right, float k) noexcept
{
    if (k == 0.0f)
        return;
    const float sum = (left + right) * 0.5f;
    left = left * (1.0f - k) + sum * k;
    right = right * (1.0f - k) + sum * k;
}

float nextOf (ScalarRamp& r) noexcept
{
    if (r.remaining > 0)
    {
        --r.remaining;
        r.current += r.step;
        return r.current;
    }
    return r.target;
}

// The sixteen bands summed in their fixed order, the mono check and the bypass crossfade.
void sumWithBypass (BandControls& controls, const PairBlock& outLeft, const PairBlock& outRight, float* left, float* right, int m) noexcept
{
    ScalarRamp bypass = controls.bypass, mono = controls.mono;
    const bool monoActive = mono.remaining > 0 || mono.target != 0.0f;
    if (! monoActive && bypass.remaining == 0)
    {
        // The bypass holds its target: the sums and the crossfade eight samples at a time, the
        // same operations per sample.
        const float b = bypass.target, wetGain = 1.0f - b;
        const V dryV = V::broadcast (b), wetV = V::broadcast (wetGain);
        int i = 0;
        for (; i + 8 <= m; i += 8)
        {
            V wetLeft, wetRight;
            V::sumBandsOfEight (outLeft[i][0], outRight[i][0], wetLeft, wetRight);
            (V::loadUnaligned (left + i) * dryV + wetLeft * wetV).storeUnaligned (left + i);
            (V::loadUnaligned (right + i) * dryV + wetRight * wetV).storeUnaligned (right + i);
        }
        for (; i < m; ++i)
        {
            float wetLeft, wetRight;
            V::sumBands (V::load (outLeft[i][0]), V::load (outLeft[i][1]), V::load (outRight[i][0]), V::load (outRight[i][1]),
                         wetLeft, wetRight);
            left[i] = left[i] * b + wetLeft * wetGain;
            right[i] = right[i] * b + wetRight * wetGain;
        }
        return;
    }
    for (int i = 0; i < m; ++i)
    {
        float wetLeft, wetRight;
        V::sumBands (V::load (outLeft[i][0]), V::load (outLeft[i][1]), V::load (outRight[i][0]), V::load (outRight[i][1]),
                     wetLeft, wetRight);
        if (monoActive)
            mixToMono (wetLeft, wetRight, nextOf (mono));
        const float b = nextOf (bypass);
        left[i] = left[i] * b + wetLeft * (1.0f - b);
        right[i] = right[i] * b + wetRight * (1.0f - b);
    }
    controls.bypass = bypass;
    controls.mono = mono;
}

// The output sums of the finished output, eight samples at a time; the last few padded with
// zeros, which add nothing.
void accumulateOutputSums (BandStage& s, const float* left, const float* right, int m) noexcept
{
    V product = PairMeters::pairOf (s.outputProduct, 0), leftEnergy = PairMeters::pairOf (s.outputLeftEnergy, 0),
      rightEnergy = PairMeters::pairOf (s.outputRightEnergy, 0);
    auto add = [&] (V l, V r) noexcept
    {
        product = product + l * r;
        leftEnergy = leftEnergy + l * l;
        rightEnergy = rightEnergy + r * r;
    };
    int i = 0;
    for (; i + 8 <= m; i += 8)
        add (V::loadUnaligned (left + i), V::loadUnaligned (right + i));
    if (i < m)
    {
        alignas (32) float l[8] {}, r[8] {};
        for (int j = 0; i + j < m; ++j)
        {
            l[j] = left[i + j];
            r[j] = right[i + j];
        }
        add (V::load (l), V::load (r));
    }
    PairMeters::keep (product, s.outputProduct, 0);
    PairMeters::keep (leftEnergy, s.outputLeftEnergy, 0);
    PairMeters::keep (rightEnergy, s.outputRightEnergy, 0);
}

void runBandStage (BandStage& s, BandControls& controls, const float* bands, float* left, float* right, int m) noexcept
{
    alignas (32) DelayedBlock delayed;
    alignas (32) PairBlock outLeft, outRight;
    for (int k = 0; k < 4; ++k)
        delayVector (s, controls, k, bands, m, delayed);
    for (int k = 0; k < 4; k += 2)
    {
        shapePair (s, controls, k, delayed, m, outLeft, outRight);
        applyHeard (controls, k, m, outLeft, outRight);
    }
    sumWithBypass (controls, outLeft, outRight, left, right, m);
    accumulateOutputSums (s, left, right, m);
}
