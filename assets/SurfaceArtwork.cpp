/*
 * Computes textures from seeded noise, cell patterns and drawn fibres. The canvas, paper and paint
 * functions stand alone: each builds layers of one square tile, mixes them by weight and brings
 * the result to a fixed height range. Finishes take two stages. The FinishBank constructor builds
 * the shared surfaces and clouds once, then makeFinish looks up a recipe, shifts the chosen
 * surface, paints a light layer and adds both, with tint, mottling and vignette, around 0.5 before
 * clamping. makeFinish only reads the bank, so finishes can be made in any order.
 */
#include "assets/SurfaceArtwork.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265359f;

// Brings an index into 0..n-1 so that drawing past one edge carries on at the opposite one. n must
// be above zero.
int wrapInt(int i, int n)
{
    // The remainder keeps the sign of i, so a negative index needs n added: -3 with n = 16 gives
    // -3, then 13.
    i %= n;
    return i < 0 ? i + n : i;
}

// Adds one soft fibre (a gently curving line) to a tileable plane.
void drawFibre(Plane& plane, float x, float y, float angle, float length, float width, float amount, float curl)
{
    // One step moves one texel, so the step count is the length. At least two steps are taken,
    // however short the fibre.
    const int steps = std::max(2, int(length));
    // width acts as the standard deviation of a Gaussian brush, so it must not be zero.
    const float inv = 1.0f / (2.0f * width * width);
    // Beyond 2.5 deviations the weight is under 5 percent, so the stamp stops there. A width of
    // 0.7 gives ceil(1.75) = 2, a 5 by 5 stamp.
    const int reach = int(std::ceil(width * 2.5f));
    for (int s = 0; s < steps; ++s)
    {
        // Fades the fibre in and out at its ends. The half step keeps the sine above zero at the
        // first and last stamp.
        const float taper = std::sin(kPi * (float(s) + 0.5f) / float(steps));
        // The same turn at every step makes the fibre an arc: a curl of 0.04 over 40 steps turns
        // it by 1.6 radians.
        angle += curl;
        x += std::cos(angle);
        y += std::sin(angle);
        for (int oy = -reach; oy <= reach; ++oy)
            for (int ox = -reach; ox <= reach; ++ox)
            {
                // The position itself is left unwrapped. Distances are measured here, and only the
                // write below wraps, so a fibre crossing the seam keeps its shape on both sides.
                const int px = int(std::floor(x)) + ox, py = int(std::floor(y)) + oy;
                const float dx = float(px) + 0.5f - x, dy = float(py) + 0.5f - y;
                const float w = std::exp(-(dx * dx + dy * dy) * inv) * amount * taper;
                float& v = plane.at(wrapInt(px, plane.width), wrapInt(py, plane.height));
                // Taking the maximum instead of adding keeps the overlapping stamps of one fibre,
                // and fibres that cross, from building up: no texel is raised above the strongest
                // amount.
                v = std::max(v, w);
            }
    }
}

// Scatters count fibres over a square tile, each with its own place, direction, length and curl.
// Width varies by 30 percent either way around the given one. A count of zero draws nothing.
Plane fibreLayer(int size, int count, float minLength, float maxLength, float width, uint32_t seed)
{
    Plane fibres(size, size);
    ArtRandom random(seed);
    for (int i = 0; i < count; ++i)
        drawFibre(fibres, random.range(0.0f, float(size)), random.range(0.0f, float(size)),
                  random.range(0.0f, 2.0f * kPi), random.range(minLength, maxLength), width * random.range(0.7f, 1.3f),
                  random.range(0.4f, 1.0f), random.range(-0.04f, 0.04f));
    return fibres;
}

// Copies a plane moved by (dx, dy) with wrapping, so one stored surface can look different in each
// finish. With transpose the axes are swapped as well, which turns horizontal structure vertical.
// The input should be square, as the bank's planes are, since the output keeps its width and
// height.
Plane shifted(const Plane& p, int dx, int dy, bool transpose)
{
    Plane out(p.width, p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            out.at(x, y) = transpose ? p.atWrapped(y + dy, x + dx) : p.atWrapped(x + dx, y + dy);
    return out;
}
} // namespace

// Builds a plain weave as a height map. Each texel is placed in a grid of warp threads (running
// along y) and weft threads (along x), both thread heights are worked out there, and the higher
// one wins. An even thread count keeps the over and under pattern alternating across the seam;
// with an odd count the last thread and thread 0 would have the same parity.
Plane makeCanvasWeave(const WeaveSettings& s)
{
    const int n = s.size;
    // Texels per thread, kept as a fraction so that a whole number of threads always fills the
    // tile: 1024 texels and 102 threads give about 10.04.
    const float pitch = float(n) / float(s.threads);
    // Two separate noise planes bend the threads sideways, one for each axis, so that warp and
    // weft do not wander in step.
    const Plane wanderA = tileableFractalNoise(n, n, 4, 4, 3, 0.5f, s.seed + 1u);
    const Plane wanderB = tileableFractalNoise(n, n, 4, 4, 3, 0.5f, s.seed + 2u);
    // Fibre fuzz running along each thread direction.
    // Kept coarser than a texel or two: the canvas is shown minified without
    // mipmaps, where finer detail would only alias.
    const Plane fuzzWarp =
        tileableFractalNoise(n, n, s.threads * 3 / 2, std::max(2, s.threads / 3), 2, 0.5f, s.seed + 3u);
    // The cell counts are swapped against the warp's, so these cells are long in x where the
    // warp's are long in y. With 102 threads that is 34 cells along a thread and 153 across. The
    // lower limit of 2 only matters for very few threads.
    const Plane fuzzWeft =
        tileableFractalNoise(n, n, std::max(2, s.threads / 3), s.threads * 3 / 2, 2, 0.5f, s.seed + 4u);
    // Thickness changes along a thread in five cells per tile. The same number is handed to the 1D
    // noise as its second argument, so it must stay in step with the scaling of x and y below.
    const int slubCells = 5;
    Plane height(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // Noise of 0.5 means no shift. With wander at 1, a noise value of 1 moves the thread
            // by a quarter of the pitch.
            const float wx = float(x) + 0.5f + (wanderA.at(x, y) - 0.5f) * 2.0f * s.wander * pitch * 0.25f;
            const float wy = float(y) + 0.5f + (wanderB.at(x, y) - 0.5f) * 2.0f * s.wander * pitch * 0.25f;
            const float fi = wx / pitch, fj = wy / pitch;
            const int i = int(std::floor(fi)), j = int(std::floor(fj));
            const float fx = fi - float(i), fy = fj - float(j);
            // Thread numbers are wrapped before they choose seed, phase and parity, so a thread
            // cut by the tile's edge has the same thickness on both sides.
            const int ti = wrapInt(i, s.threads), tj = wrapInt(j, s.threads);
            const float thickWarp =
                1.0f + s.slubs * smoothNoise1D(float(y) / float(n) * float(slubCells) + float(ti) * 1.37f, slubCells,
                                               s.seed * 31u + uint32_t(ti));
            const float thickWeft =
                1.0f + s.slubs * smoothNoise1D(float(x) / float(n) * float(slubCells) + float(tj) * 1.37f, slubCells,
                                               s.seed * 37u + uint32_t(tj) + 5000u);
            // Gives the rounded cross-section of a thread, f being the place across its cell. With
            // gap 0.12 and thickness 1 the thread fills 0.88 of the cell: f = 0.5 gives 1, and f =
            // 0.94 gives 0. The floor of 0.2 keeps a thread visible and the divisor above zero for
            // large gaps or thin spots.
            auto across = [&](float f, float thick)
            {
                const float a = std::fabs(f - 0.5f) * 2.0f / std::max(0.2f, (1.0f - s.gap) * thick);
                return a < 1.0f ? std::sqrt(1.0f - a * a) : 0.0f;
            };
            // A checkerboard of crossings: each thread goes over one neighbour and under the next.
            const bool warpOver = ((ti + tj) & 1) == 0;
            const float warpProfile = across(fx, thickWarp);
            const float weftProfile = across(fy, thickWeft);
            // A thread on top arches over its crossing; the one below dips.
            const float warpArch = warpOver ? 0.72f + 0.28f * std::sin(kPi * fy) : 0.4f * (1.0f - std::sin(kPi * fy));
            // In the middle of a crossing the upper thread stands at 1.0 and the lower at 0. At
            // the rim of the crossing they stand at 0.72 and 0.4, and the blur after the loop
            // softens that step.
            const float weftArch = warpOver ? 0.4f * (1.0f - std::sin(kPi * fx)) : 0.72f + 0.28f * std::sin(kPi * fx);
            // Fuzz multiplies the height, so the holes between threads, where the profile is 0,
            // stay at 0.
            const float hWarp = warpProfile * warpArch * (1.0f + s.fuzz * (fuzzWarp.at(x, y) - 0.5f) * 2.0f);
            const float hWeft = weftProfile * weftArch * (1.0f + s.fuzz * (fuzzWeft.at(x, y) - 0.5f) * 2.0f);
            height.at(x, y) = std::max(hWarp, hWeft);
        }
    // Soft thread shoulders and a shallow range (holes near 0.4, crests near
    // 0.54): the weave reads where paint is thin and stays a quiet tooth
    // under full paint instead of an embossed lattice.
    // Shoulders broad enough that the weave, drawn a few times smaller than
    // its texture on small pictures, shows as threads and not as glitter.
    blurPlane(height, std::max(1.5f, pitch * 0.18f), true);
    for (float& v : height.v)
        v = clamp01(0.4f + 0.14f * v);
    return height;
}

// Mixes rounded bumps, fine and broad noise and fibres into a paper height map within 0.15..0.85.
// Cell counts are whole divisions of size, so a size below 8 would ask the noise for zero cells.
Plane makePaperGrain(int size, float fibres, float tooth, uint32_t seed)
{
    Plane f1, border;
    // border has to be supplied because the call fills both planes; only f1 shapes the bumps.
    tileableCellular(size, size, size / 6, size / 6, seed, f1, border);
    Plane bumps(size, size);
    // Negating f1 turns its lowest values into the crests of the tooth.
    for (size_t i = 0; i < bumps.v.size(); ++i)
        bumps.v[i] = -f1.v[i];
    // Rescaled before mixing, so that the weight 0.6 means the same whatever range f1 had.
    bumps.normalise();
    blurPlane(bumps, 1.0f, true);
    const Plane fine = tileableFractalNoise(size, size, size / 8, size / 8, 2, 0.5f, seed + 1u);
    const Plane broad = tileableFractalNoise(size, size, 4, 4, 4, 0.5f, seed + 2u);
    // fibres sets the number drawn here and also their weight in the sum below, so its effect
    // grows faster than in proportion. A size of 1024 with fibres at 1 draws 1165 of them; 0
    // removes them altogether.
    const Plane fibre = fibreLayer(size, int(float(size * size) / 900.0f * fibres), 12.0f, 40.0f, 0.7f, seed + 3u);
    Plane out(size, size);
    for (size_t i = 0; i < out.v.size(); ++i)
        out.v[i] = tooth * (0.6f * bumps.v[i] + 0.4f * fine.v[i]) + 0.25f * broad.v[i] + 0.35f * fibres * fibre.v[i];
    // Stretches the sum to the full range, so only the ratio of the weights counts. With tooth and
    // fibres both 0, the broad noise alone is spread over 0.15..0.85.
    out.normalise(0.15f, 0.85f);
    return out;
}

// Coarse pulp: many short thin fibres weigh most, over broad and fine noise.
Plane makeNewsprint(int size, uint32_t seed)
{
    const Plane broad = tileableFractalNoise(size, size, 6, 6, 4, 0.55f, seed);
    const Plane fine = tileableFractalNoise(size, size, size / 4, size / 4, 2, 0.5f, seed + 1u);
    // One fibre for every 250 texels, 4194 at size 1024. The product is an int, which limits size
    // to 46340.
    const Plane fibre = fibreLayer(size, size * size / 250, 6.0f, 22.0f, 0.55f, seed + 2u);
    Plane out(size, size);
    for (size_t i = 0; i < out.v.size(); ++i)
        out.v[i] = 0.35f * broad.v[i] + 0.3f * fine.v[i] + 0.45f * fibre.v[i];
    out.normalise(0.2f, 0.8f);
    return out;
}

// Paper in which the fibres themselves show. A few long ones carry the most weight and many short
// ones fill in between, over soft pulp noise. The result lies in 0.3..1.0, higher than the other
// papers.
Plane makePaperFibres(int size, uint32_t seed)
{
    const Plane pulp = tileableFractalNoise(size, size, 6, 6, 4, 0.55f, seed);
    const Plane tooth = tileableFractalNoise(size, size, size / 6, size / 6, 2, 0.5f, seed + 1u);
    // At size 1024 this draws 748 long fibres, against 2995 short ones in the next layer.
    const Plane longFibres = fibreLayer(size, size * size / 1400, 30.0f, 90.0f, 0.8f, seed + 2u);
    const Plane shortFibres = fibreLayer(size, size * size / 350, 6.0f, 18.0f, 0.5f, seed + 3u);
    Plane out(size, size);
    for (size_t i = 0; i < out.v.size(); ++i)
        out.v[i] = 0.3f * pulp.v[i] + 0.15f * tooth.v[i] + 0.55f * longFibres.v[i] + 0.3f * shortFibres.v[i];
    out.normalise(0.3f, 1.0f);
    return out;
}

// Imitates dried washes. A slow noise gives the pools, and the other layers are added according to
// the pool level or on top of it.
Plane makeWatercolourNoise(int size, uint32_t seed)
{
    const Plane pools = tileableFractalNoise(size, size, 3, 3, 5, 0.55f, seed);
    const Plane edges = tileableFractalNoise(size, size, 8, 8, 3, 0.5f, seed + 1u);
    // A single octave with cells about three texels wide, which gives separate grains instead of
    // clouds.
    const Plane granules = tileableFractalNoise(size, size, size / 3, size / 3, 1, 0.5f, seed + 2u);
    Plane out(size, size);
    for (size_t i = 0; i < out.v.size(); ++i)
    {
        // The pool level is used three times below: as the base tone, to place the rim around
        // level 0.55 on a scale of 0.05, and to scale the granules, so grain shows more where p is
        // high.
        const float p = pools.v[i];
        // Pigment gathers at the rims of pools, and settles in granules.
        const float rim = squaredFalloff((p - 0.55f) / 0.05f);
        out.v[i] = 0.55f * p + 0.25f * rim + 0.12f * edges.v[i] + 0.12f * granules.v[i] * p;
    }
    out.normalise(0.1f, 0.9f);
    return out;
}

// Builds thick paint by laying elliptical dabs one after another on a flat plane, each largely
// covering what is under it. The order of the dabs and of the random draws is therefore part of
// the result: an extra draw in the loop changes every dab after it.
Plane makeGouacheRelief(int size, int variant, uint32_t seed)
{
    // Dab length and width in texels, and how far directions stray from the
    // variant's main direction.
    struct Style
    {
        float length, width, spread, mainAngle;
        int count;
    };
    // The variants range from long dabs in nearly one direction (100 by 34, spread 0.35) to almost
    // round ones (34 by 30) whose spread of 3.2 radians points them every way. Larger dabs come in
    // smaller numbers.
    const Style styles[4] = {{70.0f, 26.0f, 0.5f, 0.3f, 260},
                             {46.0f, 18.0f, 1.6f, -0.6f, 520},
                             {100.0f, 34.0f, 0.35f, 1.2f, 150},
                             {34.0f, 30.0f, 3.2f, 0.0f, 620}};
    // Variants count from 1 and repeat: 1 is row 0, 4 is row 3, and 5 is row 0 again. Adding 4
    // keeps the index from going negative for variants down to -3.
    const Style& st = styles[(variant - 1 + 4) % 4];
    ArtRandom random(seed);
    Plane height(size, size, 0.0f);
    const Plane furrowNoise = tileableFractalNoise(size, size, size / 16, size / 16, 2, 0.5f, seed + 11u);
    for (int i = 0; i < st.count; ++i)
    {
        const float cx = random.range(0.0f, float(size)), cy = random.range(0.0f, float(size));
        const float angle = st.mainAngle + random.gaussian() * st.spread;
        const float len = st.length * random.range(0.6f, 1.3f), wid = st.width * random.range(0.7f, 1.2f);
        const float load = random.range(0.55f, 1.0f); // how much paint the dab leaves
        const float bristles = random.range(0.6f, 1.4f);
        const float ca = std::cos(angle), sa = std::sin(angle);
        // Half the length plus the full width covers the ellipse at any angle. A dab 91 long and
        // 31.2 wide gives 76 + 2 = 78 texels each way.
        const int reach = int(len * 0.5f + wid) + 2;
        for (int oy = -reach; oy <= reach; ++oy)
            for (int ox = -reach; ox <= reach; ++ox)
            {
                const float dx = float(ox) + 0.5f, dy = float(oy) + 0.5f;
                // Turns the offset into the dab's own axes and scales it by half length and half
                // width, so one circle test serves every size and angle.
                const float u = (dx * ca + dy * sa) / (len * 0.5f);  // along, -1..1 inside
                const float v = (-dx * sa + dy * ca) / (wid * 0.5f); // across
                // A dab: rounded start, tapering, dragged end.
                const float taper = 1.0f - 0.35f * clamp01((u + 1.0f) * 0.5f);
                const float r = std::sqrt(u * u + (v / taper) * (v / taper));
                if (r >= 1.0f)
                    continue;
                // The limits run downwards so that cover falls with r: full up to 0.75, none at
                // the outline. This leaves no hard step where a dab ends.
                const float edge = smoothStep(1.0f, 0.75f, r);
                // Paint piles up at the rims and at the end where the brush lifts.
                const float rim = squaredFalloff((r - 0.82f) / 0.18f) * 0.45f;
                const float lift = smoothStep(0.4f, 0.95f, u) * 0.35f;
                // Only the write position wraps. The shape is computed from the unwrapped offsets,
                // so a dab over the edge continues on the other side of the tile.
                const int px = wrapInt(int(std::floor(cx)) + ox, size), py = wrapInt(int(std::floor(cy)) + oy, size);
                // v times wid is twice the distance across in texels, so the phase moves 2.6
                // radians per texel and a furrow is about 2.4 texels wide in narrow and broad dabs
                // alike. The noise bends the furrows, and the last factor flattens them towards
                // the rim.
                const float furrow =
                    0.18f * bristles * std::sin(v * wid * 1.3f + 6.0f * furrowNoise.at(px, py)) * (1.0f - rim);
                const float dab = load * (0.55f + rim + lift + furrow);
                // Where edge is 1, an old height of 1.0 under a dab of 0.8 becomes 0.95. Repeated
                // cover does not grow without end: it settles at dab / 0.85.
                float& h = height.at(px, py);
                // A new dab covers what lies under it, a little thicker where
                // it rides over older paint.
                h = mixf(h, dab + 0.15f * h, edge);
            }
    }
    blurPlane(height, 0.8f, true);
    const Plane fine = tileableFractalNoise(size, size, size / 6, size / 6, 2, 0.5f, seed + 12u);
    // A light paper tooth goes on after the blur, which would otherwise wipe it out.
    height.add(fine, 0.06f);
    height.normalise(0.08f, 0.92f);
    return height;
}

// Builds one of four drawing papers, numbered from 1 and repeating like the gouache variants. They
// differ in structure and also in depth: the smooth sheet stays within 0.3..0.7, while the rough
// one uses 0.05..0.95.
Plane makeRealismRelief(int size, int variant, uint32_t seed)
{
    Plane out(size, size);
    switch ((variant - 1 + 4) % 4)
    {
    // The output range here is the narrowest of the four, which is what makes the sheet smooth;
    // the fibres lie just above the felt.
    case 0:
    {
        // Hot-pressed: smooth, a faint felt and short fibres.
        const Plane felt = tileableFractalNoise(size, size, size / 10, size / 10, 3, 0.5f, seed);
        const Plane broad = tileableFractalNoise(size, size, 5, 5, 3, 0.5f, seed + 1u);
        const Plane fibre = fibreLayer(size, size * size / 700, 8.0f, 24.0f, 0.6f, seed + 2u);
        for (size_t i = 0; i < out.v.size(); ++i)
            out.v[i] = 0.35f * felt.v[i] + 0.3f * broad.v[i] + 0.25f * fibre.v[i];
        out.normalise(0.3f, 0.7f);
        break;
    }
    case 1:
    case 2:
    {
        // Cold-pressed and rough: rounded tooth from the felt the sheet was
        // pressed on, larger and deeper for the rough paper.
        const bool rough = variant == 3;
        Plane f1, border;
        // Fewer cells mean larger bumps: at size 1024 the rough paper has 46 cells a side and the
        // other 85. The blur is wider for the rough paper to match.
        const int cells = rough ? size / 22 : size / 12;
        tileableCellular(size, size, cells, cells, seed, f1, border);
        Plane tooth(size, size);
        for (size_t i = 0; i < tooth.v.size(); ++i)
            tooth.v[i] = -f1.v[i];
        tooth.normalise();
        blurPlane(tooth, rough ? 2.2f : 1.2f, true);
        const Plane fine = tileableFractalNoise(size, size, size / 8, size / 8, 2, 0.5f, seed + 1u);
        const Plane broad = tileableFractalNoise(size, size, 4, 4, 4, 0.55f, seed + 2u);
        for (size_t i = 0; i < out.v.size(); ++i)
            out.v[i] = 0.7f * tooth.v[i] + 0.15f * fine.v[i] + (rough ? 0.35f : 0.2f) * broad.v[i];
        out.normalise(rough ? 0.05f : 0.15f, rough ? 0.95f : 0.85f);
        break;
    }
    default:
    {
        // Laid paper: close laid lines across, chain lines far apart.
        const Plane wobble = tileableFractalNoise(size, size, 4, 8, 2, 0.5f, seed);
        const Plane fine = tileableFractalNoise(size, size, size / 8, size / 8, 2, 0.5f, seed + 1u);
        // At size 1024 there are 170 laid lines, about 6 texels each, and a chain line every 128
        // texels.
        const int laid = size / 6, chains = 8; // whole periods, so the tile repeats
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // The wobble is measured in line periods, so a noise value of 1 moves a laid line
                // by 0.8 of its spacing. Chain lines get a tenth of that and stay nearly straight.
                const float w = wobble.at(x, y) * 0.8f;
                const float lines = 0.5f + 0.5f * std::cos(2.0f * kPi * (float(y) / float(size) * float(laid) + w));
                // The sine is zero at every whole number of chains, giving one narrow line each,
                // and the small divisor 0.06 sets its width. Subtracting it below makes the line a
                // groove.
                const float chain =
                    squaredFalloff(std::sin(kPi * (float(x) / float(size) * float(chains) + 0.1f * w)) / 0.06f);
                out.at(x, y) = 0.55f * lines - 0.3f * chain + 0.2f * fine.at(x, y);
            }
        out.normalise(0.2f, 0.8f);
        break;
    }
    }
    return out;
}

// ---- Finishing textures ------------------------------------------------------

namespace
{
// Chooses which of the bank's planes lies under a finish. A new value needs its own case in
// makeFinish; without one the surface stays flat and adds nothing.
enum class Surface
{
    none,
    paper,
    coldPress,
    canvas,
    crackle,
    brushed,
    grain,
    newsprint
};

// Chooses how makeFinish paints the light layer. A value without a case there leaves the layer at
// 0, so the finish gets no light.
enum class Light
{
    none,
    glow,       // soft light in the middle
    cornerLeak, // warm light spilling in from a corner
    rays,       // shafts of light from above
    bokeh,      // soft out-of-focus lights
    prism,      // a rainbow band
    dazzle,     // sparkling stars
    sheen,      // a varnish highlight across the picture
    dapple,     // pools of light as through leaves
    storm,      // dark, heavy clouds
    topLight    // light from the top left, darker below
};

// Serves both as a multiplier for light, with parts in 0..1, and as a signed offset for tint.
struct Rgb
{
    float r, g, b;
};

// One row of the finish table. Rows are filled by position, so the order of these fields must
// match the table. Both amounts are relative strengths that makeFinish scales further, while tint,
// mottle and vignette are in units of the final 0..1 value.
struct FinishRecipe
{
    Surface surface;
    float surfaceAmount;
    Light light;
    float lightAmount;
    // Has no effect with Light::prism, which brings its own colours.
    Rgb lightColour;
    Rgb tint;       // overall colour cast, added around mid grey
    float mottle;   // colour blotches
    float vignette; // darker edges
    const char* description;
};

constexpr Rgb white{1.0f, 1.0f, 1.0f};
constexpr Rgb warm{1.0f, 0.82f, 0.55f};
constexpr Rgb amber{1.0f, 0.72f, 0.35f};
constexpr Rgb rose{1.0f, 0.66f, 0.7f};
constexpr Rgb cool{0.65f, 0.8f, 1.0f};
constexpr Rgb gold{1.0f, 0.88f, 0.45f};
constexpr Rgb lilac{0.85f, 0.72f, 1.0f};
// The tint of a finish without a colour cast. The enumerators of the same name are scoped to their
// enums, so they do not clash with it.
constexpr Rgb none{0.0f, 0.0f, 0.0f};

// Numbers 1..70. The finishes that built-in presets name carry the look their
// preset's name promises.
const std::array<FinishRecipe, 70>& recipes()
{
    // A row's position is its finish number less one; the numbers in the comments are only a
    // guide. Inserting or removing a row renumbers all that follow. A missing row would still
    // compile and leave an empty recipe at the end with a null description. The table is built on
    // the first call and shared by later ones.
    static const std::array<FinishRecipe, 70> table = {{
        /* 01 */ {Surface::crackle,
                  0.30f,
                  Light::sheen,
                  0.25f,
                  warm,
                  {0.03f, 0.01f, -0.03f},
                  0.02f,
                  0.10f,
                  "amber varnish with fine crackle"},
        /* 02 */
        {Surface::brushed, 0.35f, Light::sheen, 0.35f, white, none, 0.0f, 0.05f, "brushed varnish with a soft sheen"},
        /* 03 */
        {Surface::paper, 0.40f, Light::none, 0.0f, white, {0.02f, 0.015f, 0.0f}, 0.02f, 0.08f, "cream drawing paper"},
        /* 04 */
        {Surface::canvas,
         0.25f,
         Light::storm,
         0.55f,
         cool,
         {-0.02f, -0.01f, 0.02f},
         0.03f,
         0.25f,
         "stormy clouds over canvas"},
        /* 05 */
        {Surface::coldPress, 0.45f, Light::none, 0.0f, white, none, 0.03f, 0.06f, "cold-pressed watercolour paper"},
        /* 06 */
        {Surface::paper,
         0.25f,
         Light::cornerLeak,
         0.35f,
         warm,
         {0.03f, 0.01f, -0.02f},
         0.05f,
         0.12f,
         "misty faded light"},
        /* 07 */ {Surface::canvas, 0.2f, Light::none, 0.0f, white, none, 0.18f, 0.05f, "strokes of colour"},
        /* 08 */
        {Surface::grain, 0.35f, Light::glow, 0.25f, white, none, 0.0f, 0.15f, "fine grain with a light centre"},
        /* 09 */
        {Surface::crackle,
         0.45f,
         Light::none,
         0.0f,
         amber,
         {0.05f, 0.02f, -0.04f},
         0.03f,
         0.18f,
         "old yellowed varnish, crazed"},
        /* 10 */
        {Surface::newsprint, 0.35f, Light::none, 0.0f, white, {0.02f, 0.01f, -0.01f}, 0.02f, 0.05f, "rough pulp paper"},
        /* 11 */ {Surface::canvas, 0.45f, Light::none, 0.0f, white, none, 0.0f, 0.0f, "coarse canvas grain"},
        /* 12 */
        {Surface::brushed, 0.25f, Light::cornerLeak, 0.4f, amber, none, 0.02f, 0.08f, "varnish with a warm light leak"},
        /* 13 */
        {Surface::paper,
         0.25f,
         Light::topLight,
         0.35f,
         warm,
         {0.01f, 0.005f, 0.0f},
         0.02f,
         0.08f,
         "natural daylight from above"},
        /* 14 */
        {Surface::coldPress, 0.3f, Light::dapple, 0.35f, gold, none, 0.03f, 0.05f, "dappled sunlight on paper"},
        /* 15 */ {Surface::grain, 0.25f, Light::bokeh, 0.4f, warm, none, 0.0f, 0.1f, "warm lights, softly blurred"},
        /* 16 */
        {Surface::canvas, 0.3f, Light::glow, 0.3f, rose, {0.02f, 0.0f, 0.01f}, 0.03f, 0.15f, "rosy glow on canvas"},
        /* 17 */
        {Surface::crackle,
         0.25f,
         Light::topLight,
         0.3f,
         warm,
         {0.02f, 0.01f, -0.02f},
         0.02f,
         0.12f,
         "gallery light on old varnish"},
        /* 18 */
        {Surface::paper, 0.3f, Light::none, 0.0f, white, {-0.01f, 0.0f, 0.02f}, 0.08f, 0.06f, "cool washed paper"},
        /* 19 */ {Surface::brushed, 0.45f, Light::none, 0.0f, white, none, 0.0f, 0.0f, "heavy brushed varnish"},
        /* 20 */
        {Surface::coldPress, 0.3f, Light::prism, 0.25f, white, none, 0.0f, 0.05f, "paper with a faint rainbow"},
        /* 21 */
        {Surface::newsprint, 0.3f, Light::cornerLeak, 0.3f, cool, none, 0.03f, 0.1f, "cool light over pulp paper"},
        /* 22 */
        {Surface::canvas, 0.25f, Light::glow, 0.35f, warm, {0.04f, 0.015f, -0.03f}, 0.03f, 0.15f, "warm portrait glow"},
        /* 23 */ {Surface::grain, 0.4f, Light::none, 0.0f, white, none, 0.0f, 0.2f, "film grain, darkened edges"},
        /* 24 */ {Surface::paper, 0.3f, Light::rays, 0.3f, gold, none, 0.02f, 0.08f, "light shafts over paper"},
        /* 25 */ {Surface::crackle, 0.35f, Light::dapple, 0.25f, warm, none, 0.02f, 0.1f, "crackled varnish, dappled"},
        /* 26 */ {Surface::canvas, 0.3f, Light::none, 0.0f, white, {0.0f, 0.01f, -0.01f}, 0.1f, 0.1f, "mottled canvas"},
        /* 27 */
        {Surface::coldPress, 0.35f, Light::glow, 0.3f, white, none, 0.02f, 0.12f, "paper with a bright centre"},
        /* 28 */
        {Surface::brushed,
         0.3f,
         Light::storm,
         0.35f,
         white,
         {-0.01f, -0.005f, 0.01f},
         0.02f,
         0.18f,
         "brooding varnish"},
        /* 29 */
        {Surface::canvas,
         0.28f,
         Light::glow,
         0.18f,
         white,
         {0.01f, 0.005f, 0.0f},
         0.02f,
         0.12f,
         "fine canvas, gentle vignette"},
        /* 30 */
        {Surface::paper,
         0.2f,
         Light::cornerLeak,
         0.45f,
         gold,
         {0.02f, 0.02f, -0.02f},
         0.03f,
         0.08f,
         "fading pale yellow light"},
        /* 31 */ {Surface::coldPress, 0.25f, Light::dapple, 0.45f, white, none, 0.08f, 0.08f, "mottled light"},
        /* 32 */ {Surface::grain, 0.3f, Light::sheen, 0.3f, warm, none, 0.0f, 0.08f, "satin varnish"},
        /* 33 */ {Surface::newsprint, 0.4f, Light::topLight, 0.25f, white, none, 0.02f, 0.1f, "lit pulp paper"},
        /* 34 */ {Surface::paper, 0.2f, Light::rays, 0.5f, warm, {0.015f, 0.01f, -0.01f}, 0.02f, 0.1f, "rays of light"},
        /* 35 */
        {Surface::crackle, 0.3f, Light::glow, 0.25f, amber, {0.03f, 0.01f, -0.03f}, 0.02f, 0.15f, "candle-lit varnish"},
        /* 36 */ {Surface::grain, 0.2f, Light::bokeh, 0.55f, gold, {0.01f, 0.0f, -0.01f}, 0.0f, 0.15f, "fairy lights"},
        /* 37 */
        {Surface::canvas, 0.35f, Light::cornerLeak, 0.35f, rose, none, 0.03f, 0.08f, "canvas with a pink light leak"},
        /* 38 */
        {Surface::coldPress, 0.4f, Light::none, 0.0f, white, {0.02f, 0.0f, 0.02f}, 0.06f, 0.05f, "violet-washed paper"},
        /* 39 */
        {Surface::paper, 0.3f, Light::none, 0.0f, white, {0.005f, 0.003f, 0.0f}, 0.02f, 0.06f, "natural paper"},
        /* 40 */ {Surface::coldPress, 0.2f, Light::prism, 0.5f, white, none, 0.0f, 0.06f, "prism light"},
        /* 41 */
        {Surface::paper, 0.2f, Light::glow, 0.2f, rose, {0.01f, 0.0f, 0.015f}, 0.14f, 0.05f, "pastel sorbet mottling"},
        /* 42 */ {Surface::brushed, 0.3f, Light::dapple, 0.3f, gold, none, 0.02f, 0.08f, "varnish in dappled light"},
        /* 43 */ {Surface::canvas, 0.35f, Light::storm, 0.3f, white, none, 0.02f, 0.2f, "dark canvas"},
        /* 44 */ {Surface::grain, 0.3f, Light::prism, 0.3f, white, none, 0.03f, 0.1f, "grain with rainbow light"},
        /* 45 */ {Surface::paper, 0.2f, Light::glow, 0.45f, white, none, 0.0f, 0.35f, "bright centre, deep vignette"},
        /* 46 */
        {Surface::newsprint, 0.3f, Light::rays, 0.35f, white, none, 0.02f, 0.1f, "shafts of light on pulp paper"},
        /* 47 */
        {Surface::crackle, 0.4f, Light::cornerLeak, 0.3f, warm, none, 0.02f, 0.1f, "crackle with window light"},
        /* 48 */ {Surface::coldPress, 0.35f, Light::bokeh, 0.35f, cool, none, 0.02f, 0.1f, "cool lights on paper"},
        /* 49 */ {Surface::canvas, 0.2f, Light::glow, 0.35f, rose, {0.04f, 0.0f, 0.01f}, 0.03f, 0.1f, "warm blush"},
        /* 50 */ {Surface::brushed, 0.25f, Light::rays, 0.35f, gold, none, 0.02f, 0.1f, "varnish with light shafts"},
        /* 51 */
        {Surface::grain,
         0.25f,
         Light::dazzle,
         0.35f,
         cool,
         {-0.03f, -0.02f, 0.04f},
         0.03f,
         0.3f,
         "midnight blue with stars"},
        /* 52 */
        {Surface::paper, 0.35f, Light::none, 0.0f, lilac, {0.015f, -0.005f, 0.02f}, 0.06f, 0.08f, "dusty lilac paper"},
        /* 53 */ {Surface::canvas, 0.3f, Light::sheen, 0.3f, white, none, 0.02f, 0.05f, "glossy varnished canvas"},
        /* 54 */
        {Surface::coldPress, 0.3f, Light::storm, 0.3f, cool, {-0.01f, 0.0f, 0.015f}, 0.04f, 0.15f, "rainy paper"},
        /* 55 */ {Surface::newsprint, 0.3f, Light::glow, 0.3f, warm, none, 0.03f, 0.15f, "warm-lit pulp paper"},
        /* 56 */ {Surface::crackle, 0.25f, Light::sheen, 0.5f, white, none, 0.02f, 0.08f, "reflective varnish"},
        /* 57 */ {Surface::grain, 0.3f, Light::topLight, 0.35f, cool, none, 0.02f, 0.12f, "cool north light"},
        /* 58 */ {Surface::paper, 0.25f, Light::dazzle, 0.3f, gold, none, 0.02f, 0.08f, "gold sparkle on paper"},
        /* 59 */ {Surface::canvas, 0.25f, Light::topLight, 0.5f, warm, none, 0.02f, 0.2f, "light with depth"},
        /* 60 */
        {Surface::paper, 0.2f, Light::cornerLeak, 0.4f, rose, {0.02f, 0.0f, 0.01f}, 0.05f, 0.1f, "morning glow"},
        /* 61 */ {Surface::brushed, 0.3f, Light::glow, 0.3f, warm, none, 0.02f, 0.15f, "warm satin"},
        /* 62 */ {Surface::coldPress, 0.25f, Light::rays, 0.4f, cool, none, 0.02f, 0.1f, "cool light shafts"},
        /* 63 */ {Surface::grain, 0.35f, Light::storm, 0.4f, white, none, 0.03f, 0.2f, "heavy grey sky"},
        /* 64 */ {Surface::canvas, 0.3f, Light::bokeh, 0.3f, rose, none, 0.02f, 0.1f, "rosy lights on canvas"},
        /* 65 */ {Surface::paper, 0.2f, Light::glow, 0.5f, warm, {0.015f, 0.01f, 0.0f}, 0.02f, 0.12f, "radiant light"},
        /* 66 */ {Surface::crackle, 0.3f, Light::prism, 0.3f, white, none, 0.02f, 0.1f, "crackle with a rainbow"},
        /* 67 */ {Surface::newsprint, 0.35f, Light::dapple, 0.3f, white, none, 0.04f, 0.1f, "dappled pulp paper"},
        /* 68 */ {Surface::coldPress, 0.3f, Light::sheen, 0.35f, gold, none, 0.02f, 0.08f, "gilded sheen"},
        /* 69 */ {Surface::canvas, 0.3f, Light::dazzle, 0.3f, white, none, 0.02f, 0.12f, "canvas with glints"},
        /* 70 */
        {Surface::grain, 0.2f, Light::dazzle, 0.55f, white, {0.01f, 0.01f, 0.02f}, 0.02f, 0.15f, "dazzle light"},
    }};
    return table;
}
} // namespace

// Planes that are costly to make and shared by all finishes. The first group are the surfaces a
// recipe can name. The clouds and detail drive mottling, dapple and storm, and brushed is also
// read by the sheen light.
struct FinishBank::Bank
{
    Plane paper, coldPress, canvas, crackle, brushed, grain, newsprint;
    Plane cloudsA, cloudsB, cloudsC, detail;
};

// Builds every shared plane at the finish size with fixed seeds. The inner blocks let each
// surface's working planes go before the next one is built. Most surfaces go through shadeHeight,
// while crackle and grain are stored directly as values around 0.5.
FinishBank::FinishBank(int size) : finishSize(size), bank(std::make_unique<Bank>())
{
    const int n = size;
    bank->paper = shadeHeight(makePaperGrain(n, 1.0f, 1.0f, 101u), 2.0f, true);
    {
        Plane f1, border;
        tileableCellular(n, n, n / 10, n / 10, 202u, f1, border);
        for (float& v : f1.v)
            v = -v;
        f1.normalise();
        blurPlane(f1, 1.5f, true);
        // Finer noise is added after the blur, so the tooth keeps some sharp detail.
        Plane fine = tileableFractalNoise(n, n, n / 16, n / 16, 2, 0.5f, 203u);
        f1.add(fine, 0.3f);
        bank->coldPress = shadeHeight(f1, 3.0f, true);
    }
    {
        WeaveSettings w;
        w.size = n;
        // Gives threads about ten texels wide. Settings not assigned here keep the defaults of
        // WeaveSettings.
        w.threads = n / 10;
        w.gap = 0.12f;
        w.slubs = 0.15f;
        w.seed = 303u;
        bank->canvas = shadeHeight(makeCanvasWeave(w), 0.9f, true);
    }
    {
        Plane f1, border, f1b, borderB;
        // Two crack networks: 14 cells a side for the main cracks and 40 for the finer, weaker
        // ones between them.
        tileableCellular(n, n, 14, 14, 404u, f1, border);
        tileableCellular(n, n, 40, 40, 405u, f1b, borderB);
        const Plane wobble = tileableFractalNoise(n, n, 16, 16, 3, 0.5f, 406u);
        bank->crackle = Plane(n, n);
        for (size_t i = 0; i < f1.v.size(); ++i)
        {
            // Shifts the distance to the crack by up to 1.5 either way for noise in 0..1, so the
            // cracks vary in width and break up here and there.
            const float w = (wobble.v[i] - 0.5f) * 3.0f;
            const float major = 1.0f - smoothStep(0.0f, 2.2f, border.v[i] + w);
            const float minor = 0.6f * (1.0f - smoothStep(0.0f, 1.4f, borderB.v[i] + w * 0.5f));
            // Crack lines are dark; the lifted edges of each cell catch a little light.
            const float lip = 0.35f * squaredFalloff((border.v[i] - 3.5f) / 1.5f);
            // The stronger crack wins, so crossings are not darkened twice. A full crack without
            // lip gives 0.5 - 0.55 = -0.05; values below zero are allowed here because makeFinish
            // clamps at the end.
            bank->crackle.v[i] = 0.5f - 0.55f * std::max(major, minor) + 0.12f * lip;
        }
    }
    {
        // Two cells across and 96 down stretch the noise into long horizontal streaks.
        Plane streaks = tileableFractalNoise(n, n, 2, 96, 3, 0.55f, 505u);
        const Plane waves = tileableFractalNoise(n, n, 3, 3, 3, 0.5f, 506u);
        bank->brushed = Plane(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                // Streaks that bend with a slow wave, as a varnish brush leaves them.
                const float bendY = (waves.at(x, y) - 0.5f) * 12.0f;
                // Bending moves the row by up to 6 texels for noise in 0..1, usually to a fraction
                // of a row, hence the sampled and wrapped read.
                bank->brushed.at(x, y) = streaks.sampleWrapped(float(x), float(y) + bendY);
            }
        bank->brushed = shadeHeight(bank->brushed, 2.5f, true);
    }
    bank->grain = tileableFractalNoise(n, n, n / 3, n / 3, 2, 0.6f, 606u);
    bank->newsprint = shadeHeight(makeNewsprint(n, 707u), 1.5f, true);
    // Three cloud planes with equal settings but different seeds, so red, green and blue mottling
    // can vary independently. The first also shapes dapple and the second storm.
    bank->cloudsA = tileableFractalNoise(n, n, 3, 3, 6, 0.55f, 808u);
    bank->cloudsB = tileableFractalNoise(n, n, 3, 3, 6, 0.55f, 809u);
    bank->cloudsC = tileableFractalNoise(n, n, 3, 3, 6, 0.55f, 810u);
    bank->detail = tileableFractalNoise(n, n, 12, 12, 4, 0.5f, 811u);
}

// Defined here, where Bank is complete, because the unique_ptr needs the full type to delete it.
FinishBank::~FinishBank() = default;

// Follows the size of the table, so callers need no count of their own.
int FinishBank::finishCount()
{
    return int(recipes().size());
}

// Returns an empty string for a number outside the table, where makeFinish uses the nearest valid
// recipe instead.
juce::String FinishBank::describeFinish(int number)
{
    if (number < 1 || number > finishCount())
        return {};
    return recipes()[size_t(number - 1)].description;
}

// Paints one finish as three planes in 0..1, where 0.5 is the neutral value. The number picks the
// recipe and also seeds the random placement.
RgbPlanes FinishBank::makeFinish(int number) const
{
    const FinishRecipe& recipe = recipes()[size_t(std::clamp(number, 1, finishCount()) - 1)];
    const int n = finishSize;
    // The seed uses the number as given, not the clamped one: number 1 seeds with 7790, while 0
    // gets the same recipe with seed 13 and so another layout.
    ArtRandom random(uint64_t(number) * 7777u + 13u);
    // These draws, and those for centre, corner and angle below, are made for every finish whether
    // used or not. That way a recipe can change its surface or light without moving the rest. A
    // new draw placed before them would shift all finishes.
    const int dx = random.below(n), dy = random.below(n);
    const bool transpose = random.chance(0.5f);

    const Plane* source = nullptr;
    switch (recipe.surface)
    {
    case Surface::paper:
        source = &bank->paper;
        break;
    case Surface::coldPress:
        source = &bank->coldPress;
        break;
    case Surface::canvas:
        source = &bank->canvas;
        break;
    case Surface::crackle:
        source = &bank->crackle;
        break;
    case Surface::brushed:
        source = &bank->brushed;
        break;
    case Surface::grain:
        source = &bank->grain;
        break;
    case Surface::newsprint:
        source = &bank->newsprint;
        break;
    case Surface::none:
        break;
    }
    // Brushed varnish keeps its streaks horizontal or diagonal, never turned.
    const bool mayTranspose = recipe.surface != Surface::brushed && transpose;
    // Without a surface the plane is an even 0.5. Its mean is then 0.5 too, so it adds nothing in
    // the final sum.
    Plane surface = source != nullptr ? shifted(*source, dx, dy, mayTranspose) : Plane(n, n, 0.5f);
    // Subtracted later, so the texture adds contrast without making the whole finish lighter or
    // darker.
    const float surfaceMean = surface.mean();

    // The light layer, in -1..1 around 0, one plane per colour channel.
    Plane light(n, n, 0.0f);
    // Only the prism case fills these three. The other lights share the single plane above and are
    // coloured by the recipe.
    Plane prismR, prismG, prismB;
    const float cx = random.range(0.3f, 0.7f), cy = random.range(0.3f, 0.6f);
    const int corner = random.below(4);
    const float angle = random.range(-0.5f, 0.5f);
    switch (recipe.light)
    {
    case Light::none:
        break;
    // A round glow that is 1.5 at its centre, crosses zero at about 0.29 of the picture's width
    // and sinks towards -0.5, so the surroundings darken slightly.
    case Light::glow:
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float u = float(x) / float(n) - cx, v = float(y) / float(n) - cy;
                light.at(x, y) = 2.0f * std::exp(-(u * u + v * v) / 0.06f) - 0.5f;
            }
        break;
    case Light::cornerLeak:
    {
        // Bit 0 of corner picks right over left and bit 1 bottom over top. The centre lies 5
        // percent outside the picture, so the brightest point is never seen.
        const float ox = (corner & 1) ? 1.05f : -0.05f, oy = (corner & 2) ? 1.05f : -0.05f;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float u = float(x) / float(n) - ox, v = float(y) / float(n) - oy;
                const float d = std::sqrt(u * u + v * v);
                light.at(x, y) = 1.6f * std::exp(-d * d / 0.35f) - 0.35f;
            }
        break;
    }
    case Light::topLight:
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float u = float(x) / float(n), v = float(y) / float(n);
                // Runs from 0.9 in the top left corner to about -0.6 in the bottom right. The
                // height counts more than the side, 0.6 against 0.4.
                light.at(x, y) = 0.9f - 1.5f * (0.6f * v + 0.4f * u);
            }
        break;
    case Light::rays:
    {
        // The source sits above the picture, so v is at least 0.3 and the angle below is always
        // well defined.
        const float sx = random.range(0.2f, 0.8f), sy = -0.3f;
        const uint32_t seed = uint32_t(random.next());
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float u = float(x) / float(n) - sx, v = float(y) / float(n) - sy;
                const float theta = std::atan2(u, v) + angle * 0.3f;
                // Noise over the angle gives shafts that fan out from the source. Adding 100 keeps
                // the coordinate positive, and the long period means the pattern does not repeat
                // within the fan.
                const float shaft = 0.5f + 0.5f * smoothNoise1D(theta * 18.0f + 100.0f, 4096, seed);
                // Equals 1 at the top edge, where v is 0.3, and drops to about 0.14 at the bottom.
                const float fall = std::exp(-(v - 0.3f) * (v - 0.3f) / 0.5f);
                // Cubing thins the shafts: a middling 0.5 falls to 0.125 while 1 stays 1.
                light.at(x, y) = (1.8f * shaft * shaft * shaft * fall) - 0.3f;
            }
        // The radius grows with the picture, about 3.4 at 1024, so the softness looks alike at any
        // size.
        blurPlane(light, float(n) / 300.0f, false);
        break;
    }
    case Light::bokeh:
    {
        const int discs = 40 + random.below(30);
        for (int d = 0; d < discs; ++d)
        {
            const float px = random.range(0.0f, float(n)), py = random.range(0.0f, float(n));
            const float r = random.range(0.012f, 0.05f) * float(n);
            const float b = random.range(0.3f, 1.0f);
            // Discs are cut off at the edges, not wrapped: unlike the surfaces, the light belongs
            // to one whole picture.
            const int x0 = std::max(0, int(px - r - 2)), x1 = std::min(n - 1, int(px + r + 2));
            const int y0 = std::max(0, int(py - r - 2)), y1 = std::min(n - 1, int(py + r + 2));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                {
                    const float dist = std::hypot(float(x) - px, float(y) - py);
                    // A lens blur disc: flat with a slightly brighter rim.
                    const float inside = smoothStep(r, r - 2.5f, dist);
                    const float rim = 0.3f * squaredFalloff((dist - r * 0.9f) / (r * 0.08f + 0.5f));
                    light.at(x, y) += b * (0.8f * inside + rim);
                }
        }
        blurPlane(light, 1.0f, false);
        // Overlapping discs add up, so the sum is capped first. Lowering it afterwards leaves -0.2
        // between the lights and at most 1.4 within them.
        for (float& v : light.v)
            v = std::min(v, 1.6f) - 0.2f;
        break;
    }
    case Light::prism:
    {
        prismR = Plane(n, n);
        prismG = Plane(n, n);
        prismB = Plane(n, n);
        // Direction across the band: a base slant of 0.6 radians changed by up to half a radian
        // either way.
        const float c = std::cos(0.6f + angle), s = std::sin(0.6f + angle);
        const float centre = random.range(0.35f, 0.65f);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float u = float(x) / float(n) - 0.5f, v = float(y) / float(n) - 0.5f;
                const float d = u * c + v * s + 0.5f - centre;
                const float along = u * -s + v * c;
                const float fade = std::exp(-along * along / 0.15f);
                // One soft stripe at a given distance from the band's middle, fading out towards
                // both ends.
                auto band = [&](float offset) { return squaredFalloff((d - offset) / 0.045f) * fade; };
                // Red peaks on one side, green in the middle and blue on the other. The weaker
                // second stripes put some red beyond the blue and some blue beyond the red, so the
                // outer edges turn purple.
                prismR.at(x, y) = band(-0.07f) * 1.2f + band(0.14f) * 0.5f;
                prismG.at(x, y) = band(0.0f) * 1.1f;
                prismB.at(x, y) = band(0.07f) * 1.3f + band(-0.14f) * 0.3f;
            }
        break;
    }
    case Light::dazzle:
    {
        const int stars = 50 + random.below(40);
        for (int k = 0; k < stars; ++k)
        {
            const float px = random.range(0.0f, float(n)), py = random.range(0.0f, float(n));
            // Sizes are given for a 1024 picture and scaled to the actual one.
            const float size = random.range(6.0f, 28.0f) * float(n) / 1024.0f;
            const float b = random.range(0.4f, 1.0f);
            // An eighth of a turn is enough variety, since the four spikes look the same after
            // every quarter turn.
            const float rot = random.range(0.0f, kPi / 4.0f);
            // At three sizes out a spike is down to about 5 percent and the halo far lower, so the
            // cut hardly shows.
            const int reach = int(size * 3.0f);
            for (int y = std::max(0, int(py) - reach); y <= std::min(n - 1, int(py) + reach); ++y)
                for (int x = std::max(0, int(px) - reach); x <= std::min(n - 1, int(px) + reach); ++x)
                {
                    const float u = float(x) - px, v = float(y) - py;
                    const float ru = u * std::cos(rot) - v * std::sin(rot);
                    const float rv = u * std::sin(rot) + v * std::cos(rot);
                    const float core = std::exp(-(u * u + v * v) / (size * size * 0.08f));
                    // Four thin spikes of a glint.
                    const float spikes = std::exp(-std::fabs(ru) / (size * 0.05f)) * std::exp(-std::fabs(rv) / size) +
                                         std::exp(-std::fabs(rv) / (size * 0.05f)) * std::exp(-std::fabs(ru) / size);
                    const float halo = 0.25f * std::exp(-(u * u + v * v) / (size * size * 1.5f));
                    light.at(x, y) += b * (core + 0.8f * spikes + halo);
                }
        }
        // Caps places where glints overlap, then lowers everything a little so that the gaps
        // between stars darken.
        for (float& v : light.v)
            v = std::min(v, 1.8f) - 0.1f;
        break;
    }
    case Light::sheen:
    {
        const float c = std::cos(0.8f + angle), s = std::sin(0.8f + angle);
        const float centre = random.range(-0.2f, 0.2f);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float u = float(x) / float(n) - 0.5f, v = float(y) / float(n) - 0.5f;
                const float d = u * c + v * s - centre;
                // Breaks the highlight into varnish streaks whatever the surface is. Only x is
                // shifted.
                const float streak = bank->brushed.atWrapped(x + dx, y) - 0.5f;
                // A narrow bright band inside a wider, weaker one. Without a streak the middle
                // reaches 1.4 + 0.5 - 0.35 = 1.55; far away it is -0.35.
                light.at(x, y) =
                    1.4f * std::exp(-d * d / 0.02f) * (1.0f + 1.5f * streak) + 0.5f * std::exp(-d * d / 0.12f) - 0.35f;
            }
        break;
    }
    case Light::dapple:
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float c = bank->cloudsA.atWrapped(x + dx, y + dy);
                // The offsets are swapped against the line above, so the detail does not stay
                // locked to the same clouds in every finish.
                const float d = bank->detail.atWrapped(x + dy, y + dx);
                // Noise of 0.5 in both planes gives 0.55, just inside the ramp from 0.48 to 0.66.
                // Light and shade therefore both occur, from -0.4 in shade to 0.9 in full light.
                light.at(x, y) = 1.3f * smoothStep(0.48f, 0.66f, 0.75f * c + 0.35f * d) - 0.4f;
            }
        blurPlane(light, float(n) / 250.0f, false);
        break;
    case Light::storm:
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const float c = bank->cloudsB.atWrapped(x + dx, y + dy);
                const float d = bank->detail.atWrapped(x + dx, y + dy);
                const float v = float(y) / float(n);
                // Full cloud gives about -1.26 at the top and -0.74 at the bottom, so the weight
                // hangs above. Breaks in the cloud become slightly bright, 0.42 at the top.
                light.at(x, y) = -(1.4f * smoothStep(0.35f, 0.75f, 0.8f * c + 0.3f * d) - 0.35f) * (1.2f - 0.5f * v);
            }
        break;
    }

    RgbPlanes out{Plane(n, n), Plane(n, n), Plane(n, n)};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float surfaceValue = (surface.at(x, y) - surfaceMean) * recipe.surfaceAmount * 1.6f;
            const float u = float(x) / float(n) - 0.5f, v = float(y) / float(n) - 0.5f;
            // Reaches 1 just before the corners and 0.55 at the middle of an edge. Raised to the
            // power 1.5 that is about 0.41, so a vignette of 0.25 takes 0.10 off at mid-edge and
            // 0.25 in the corners.
            const float edgeDistance = std::min(1.0f, (u * u + v * v) * 2.2f);
            const float vignette = -recipe.vignette * edgeDistance * std::sqrt(edgeDistance);
            // Brings the light down to a modest offset: a glow peak of 1.5 with amount 0.5 adds
            // 0.26 before colouring.
            const float l = light.at(x, y) * recipe.lightAmount * 0.35f;
            // Each channel reads its own cloud plane with another mix of offsets, so the blotches
            // shift in hue and not just in brightness. A mottle of 0.18 changes a channel by at
            // most 0.09 for noise in 0..1.
            const float mr = (bank->cloudsA.atWrapped(x + dy, y + dx) - 0.5f) * recipe.mottle;
            const float mg = (bank->cloudsB.atWrapped(x + dx, y + dy) - 0.5f) * recipe.mottle;
            const float mb = (bank->cloudsC.atWrapped(x + dy, y + dy) - 0.5f) * recipe.mottle;
            float r = 0.5f + surfaceValue + vignette + recipe.tint.r + mr;
            float g = 0.5f + surfaceValue + vignette + recipe.tint.g + mg;
            float b = 0.5f + surfaceValue + vignette + recipe.tint.b + mb;
            // The prism has a separate value for each channel and leaves the shared light plane at
            // 0, so lightColour is passed over here.
            if (recipe.light == Light::prism)
            {
                const float k = recipe.lightAmount * 0.35f;
                r += k * prismR.at(x, y);
                g += k * prismG.at(x, y);
                b += k * prismB.at(x, y);
            }
            else
            {
                r += l * recipe.lightColour.r;
                g += l * recipe.lightColour.g;
                b += l * recipe.lightColour.b;
            }
            // Clamping waits until everything is added, so a dark crack and a bright light can
            // offset each other first.
            out.r.at(x, y) = clamp01(r);
            out.g.at(x, y) = clamp01(g);
            out.b.at(x, y) = clamp01(b);
        }
    return out;
}
