/*
 * Computes the union, intersection, difference or exclusive or of two polygons, each a set of
 * contours whose inside is decided by even-odd parity. clipPolygons catches failed allocations
 * around computeClip, which checks the coordinates, drops contours that cannot matter and then
 * drives a Sweep in a fixed order: addPolygon for each input, run, writeResult. The Sweep's
 * records point at each other with raw pointers and die with it. The result is copied into
 * malloc'ed arrays that the caller owns and gives back through clipFreePolygon.
 */
#include "imaging/PolygonClipper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

// The sweep runs from the lowest y to the highest. Every y at which a vertex
// lies bounds a scanbeam; inside a beam the active edges are straight, so the
// only events are their crossings. At each beam boundary and each crossing the
// four quadrants around the point are classified as inside or outside the
// result, and the class says how the output contours grow, start, end or
// merge there.

namespace
{
// These two index every two-element array below, and 1 - type gives the other type, so the values
// must stay 0 and 1.
constexpr int kClip = 0;
constexpr int kSubject = 1;

// In a run of coinciding edges the last one is the head and carries the combined flags. The
// earlier ones are tails with cleared flags, standing directly before it in the active list.
enum class BundleState
{
    unbundled,
    head,
    tail,
};

// Tracks, per type, whether the scan along a boundary is on a horizontal stretch of that polygon's
// border. Horizontal edges have no Edge record, so this state stands in for them. Any state but
// none means that the parity just above the boundary differs from the parity just below it.
enum class Horizontal
{
    none,
    bottom,
    top,
};

// Next horizontal-edge state, by the state before and the column chosen by
// how the bundle exists (above only, below only, both) and the new parity.
const Horizontal nextHorizontal[3][6] = {
    {Horizontal::bottom, Horizontal::top, Horizontal::top, Horizontal::bottom, Horizontal::none, Horizontal::none},
    {Horizontal::none, Horizontal::none, Horizontal::none, Horizontal::none, Horizontal::top, Horizontal::top},
    {Horizontal::none, Horizontal::none, Horizontal::none, Horizontal::none, Horizontal::bottom, Horizontal::bottom},
};

// Vertex classes: the sum of the inside quadrants, top right 1, top left 2,
// bottom right 4, bottom left 8.
enum VertexClass
{
    // Sums 0, 3, 12 and 15 have no name: nothing or everything is inside, or a level border runs
    // straight through the point. No vertex is needed there, and the switches fall to their
    // default.
    externalMaximum = 1,
    externalLeftIntermediate = 2,
    externalRightIntermediate = 4,
    rightEdge = 5,
    internalMaximumAndMinimum = 6,
    internalMinimum = 7,
    externalMinimum = 8,
    externalMaximumAndMinimum = 9,
    leftEdge = 10,
    internalLeftIntermediate = 11,
    internalRightIntermediate = 13,
    internalMaximum = 14,
};

bool nearlyEqual(double a, double b)
{
    // The tolerance is absolute, about 2.2e-16. Neighbouring doubles from 2 upwards lie further
    // apart than that, so for such values this is plain equality.
    return std::fabs(a - b) <= DBL_EPSILON;
}

struct OutVertex
{
    double x;
    double y;
    OutVertex* next;
};

// One contour being built. Its vertices are one list, reached through the
// proxy: a contour merged into another points at the survivor.
struct OutContour
{
    // Cleared by retarget when the contour is merged into another, so that writeResult outputs
    // each vertex list once.
    bool active = true;
    // Set by the latest merge, which includes the closing of a contour onto itself. It is valid on
    // the contour that the proxy names.
    bool hole = false;
    OutVertex* first = nullptr; // the left end of the list
    OutVertex* last = nullptr;  // the right end
    OutContour* proxy = nullptr;
};

// One edge of an input contour, stored so that bottom.y is below top.y whatever the ring's
// direction. Horizontal edges never become an Edge, which keeps dx finite in its divisor.
struct Edge
{
    ClipVertex bottom;
    ClipVertex top;
    double xBottom = 0.0; // x at the bottom of the current beam
    double xTop = 0.0;    // x at the top of the current beam
    double dx = 0.0;      // x change per unit of y
    int type = kSubject;
    // Whether crossing this edge, or the bundle it heads, changes the parity of each type above
    // the current boundary. The pair below holds the same for the beam just finished.
    bool bundleAbove[2] = {false, false};
    bool bundleBelow[2] = {false, false};
    // The parity of each type just to the left of the edge. For a difference the clip parity is
    // stored inverted, 1 meaning outside the clip polygon.
    int side[2] = {0, 0};
    BundleState stateAbove = BundleState::unbundled;
    BundleState stateBelow = BundleState::unbundled;
    // The output contour this edge is drawing in the beam above the boundary, or null when the
    // edge is no border of the result there.
    OutContour* outAbove = nullptr;
    OutContour* outBelow = nullptr;
    Edge* previous = nullptr; // in the active edge list
    Edge* next = nullptr;
    Edge* successor = nullptr; // next edge up the same bound
};

// All bounds that start at one y, sorted by bottom x and then by dx.
struct LocalMinimum
{
    double y;
    std::vector<Edge*> bounds;
};

struct Crossing
{
    Edge* left;  // left of the two at the bottom of the beam
    Edge* right; // right of the two at the bottom of the beam
    double x;
    double y; // above the bottom of the beam
};

// The working records of one run; everything is freed together.
class Sweep
{
public:
    Sweep(ClipOperation operationIn) : operation(operationIn) {}

    void addPolygon(const ClipPolygon& polygon, const std::vector<bool>& contributing, int type);
    bool empty() const { return minima.empty(); }
    void run();
    bool writeResult(ClipPolygon& result) const;

private:
    void addContourBounds(const std::vector<ClipVertex>& ring, int type);
    void addBound(std::vector<Edge*> bound);
    void insertActive(Edge* edge);
    void removeActive(Edge* edge);
    void bundleAtBoundary(double yb);
    void processBoundary(double yb);
    void computeTops(double yb, double yt);
    void findCrossings(double dy);
    void processCrossing(const Crossing& crossing, double yb);
    void swapBundles(Edge* left, Edge* right);
    void advanceToNextBeam(double yt);

    OutContour* startContour(Edge* edge, double x, double y);
    void addLeft(OutContour* contour, double x, double y);
    void addRight(OutContour* contour, double x, double y);
    void mergeLeft(OutContour* p, OutContour* q);
    void mergeRight(OutContour* p, OutContour* q);
    void retarget(OutContour* from, OutContour* to);

    // Four quadrant flags joined by the operation's rule.
    bool join(bool clipSide, bool subjectSide) const
    {
        switch (operation)
        {
        case ClipOperation::exclusiveOr:
            return clipSide != subjectSide;
        case ClipOperation::unionOf:
            return clipSide || subjectSide;
        // Serves both intersection and difference. A difference starts the clip parity at 1, so a
        // point in the subject alone arrives as (1, 1) and is inside, while a point in both
        // arrives as (0, 1) and is outside.
        default:
            return clipSide && subjectSide;
        }
    }

    ClipOperation operation;
    // Deques, because emplace_back leaves existing elements where they are. Edges, vertices and
    // contours are linked by address, and a growing vector would invalidate those links.
    std::deque<Edge> edges;
    std::deque<OutVertex> vertices;
    std::deque<OutContour> contours;
    std::vector<OutContour*> contourList;
    std::vector<LocalMinimum> minima; // sorted by y
    std::vector<double> beams;        // every vertex y, sorted, once each
    Edge* active = nullptr;
    std::vector<Crossing> crossings;
};

void Sweep::addPolygon(const ClipPolygon& polygon, const std::vector<bool>& contributing, int type)
{
    for (int c = 0; c < polygon.contourCount; ++c)
    {
        const ClipContour& contour = polygon.contours[c];
        if (!contributing[size_t(c)] || contour.vertexCount <= 0 || contour.vertices == nullptr)
            continue;
        // A vertex inside a horizontal run adds nothing: drop it.
        const int n = contour.vertexCount;
        std::vector<ClipVertex> ring;
        ring.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
        {
            const double y = contour.vertices[i].y;
            const double before = contour.vertices[(i + n - 1) % n].y;
            const double after = contour.vertices[(i + 1) % n].y;
            // On a bottom side (0,0), (1,0), (2,0) the middle vertex goes, since both neighbours
            // share its y. At most two vertices in a row then have one y, which addContourBounds
            // relies on. A contour that is entirely flat leaves an empty ring and adds nothing.
            if (before != y || after != y)
                ring.push_back(contour.vertices[i]);
        }
        for (const ClipVertex& v : ring)
            beams.push_back(v.y);
        addContourBounds(ring, type);
    }
}

// Splits a ring into bounds, chains of edges that rise strictly from a local minimum. Each minimum
// gives two bounds, one in each ring direction, so the sweep sees borders in pairs.
void Sweep::addContourBounds(const std::vector<ClipVertex>& ring, int type)
{
    const size_t n = ring.size();
    if (n == 0)
        return;
    const auto after = [n](size_t i) { return (i + 1) % n; };
    const auto before = [n](size_t i) { return (i + n - 1) % n; };
    const auto makeEdge = [&](size_t from, size_t to)
    {
        Edge& e = edges.emplace_back();
        e.bottom = ring[from];
        e.top = ring[to];
        e.xBottom = e.bottom.x;
        // The bounds take strictly rising steps only, so the divisor is above zero.
        e.dx = (e.top.x - e.bottom.x) / (e.top.y - e.bottom.y);
        e.type = type;
        e.bundleAbove[type] = true;
        e.side[kClip] = operation == ClipOperation::difference ? 1 : 0;
        e.side[kSubject] = 0;
        return &e;
    };

    for (size_t i = 0; i < n; ++i)
    {
        // A bound rising in ring order starts here.
        if (ring[before(i)].y >= ring[i].y && ring[after(i)].y > ring[i].y)
        {
            std::vector<Edge*> bound;
            for (size_t j = i; ring[after(j)].y > ring[j].y && bound.size() < n; j = after(j))
                bound.push_back(makeEdge(j, after(j)));
            addBound(std::move(bound));
        }
        // A bound rising against ring order starts here.
        if (ring[before(i)].y > ring[i].y && ring[after(i)].y >= ring[i].y)
        {
            std::vector<Edge*> bound;
            for (size_t j = i; ring[before(j)].y > ring[j].y && bound.size() < n; j = before(j))
                bound.push_back(makeEdge(j, before(j)));
            addBound(std::move(bound));
        }
    }
}

// Links the chain and files its first edge alone in minima. The later edges reach the active list
// through successor, in advanceToNextBeam. The bound must not be empty, which the caller's test
// for a higher neighbour ensures.
void Sweep::addBound(std::vector<Edge*> bound)
{
    for (size_t k = 0; k + 1 < bound.size(); ++k)
        bound[k]->successor = bound[k + 1];
    Edge* first = bound.front();
    const double y = first->bottom.y;
    // Keeps one node per y in rising order, so that run can take the minima with a single index
    // that never moves back.
    auto node = std::lower_bound(minima.begin(), minima.end(), y,
                                 [](const LocalMinimum& m, double value) { return m.y < value; });
    if (node == minima.end() || node->y != y)
        node = minima.insert(node, LocalMinimum{y, {}});
    // After the bounds of equal bottom x and dx.
    auto place =
        std::find_if(node->bounds.begin(), node->bounds.end(),
                     [first](const Edge* b) {
                         return first->bottom.x < b->bottom.x || (first->bottom.x == b->bottom.x && first->dx < b->dx);
                     });
    node->bounds.insert(place, first);
}

void Sweep::insertActive(Edge* edge)
{
    // Sorted by x and then by dx; after the edges that compare equal.
    Edge* before = nullptr;
    Edge* at = active;
    // The dx tie-break gives the order just above a shared point: of two edges leaving (1,0) with
    // dx -1 and 1, the first is on the left as soon as they rise. A wrong order here would give
    // wrong parities along the scan.
    while (at != nullptr && (edge->xBottom > at->xBottom || (edge->xBottom == at->xBottom && edge->dx >= at->dx)))
    {
        before = at;
        at = at->next;
    }
    edge->previous = before;
    edge->next = at;
    if (at != nullptr)
        at->previous = edge;
    if (before != nullptr)
        before->next = edge;
    else
        active = edge;
}

void Sweep::removeActive(Edge* edge)
{
    if (edge->previous != nullptr)
        edge->previous->next = edge->next;
    else
        active = edge->next;
    if (edge->next != nullptr)
        edge->next->previous = edge->previous;
    // Clears the edge's own links, so a loop that removes edges has to read next beforehand, as
    // computeTops does.
    edge->previous = edge->next = nullptr;
}

void Sweep::bundleAtBoundary(double yb)
{
    // Edges that go on above yb and coincide (same x, same slope) form one
    // bundle: the later edge becomes its head with the combined flags.
    Edge* last = nullptr; // the last edge seen that goes on above yb
    for (Edge* e = active; e != nullptr; e = e->next)
    {
        const int own = e->type;
        const int other = 1 - own;
        // An edge that ends at yb has no part above it. It is passed over without touching last,
        // so it does not separate two coinciding edges that go on.
        e->bundleAbove[own] = e->top.y != yb;
        e->bundleAbove[other] = false;
        e->stateAbove = BundleState::unbundled;
        if (!e->bundleAbove[own])
            continue;
        if (last != nullptr && nearlyEqual(last->xBottom, e->xBottom) && nearlyEqual(last->dx, e->dx))
        {
            // Parity adds up by exclusive or. Two coinciding subject edges cancel, leaving a head
            // with no flags, while a subject edge on a clip edge leaves a head with both set.
            e->bundleAbove[own] = e->bundleAbove[own] != last->bundleAbove[own];
            e->bundleAbove[other] = last->bundleAbove[other];
            e->stateAbove = BundleState::head;
            // The tail gives up its flags so that the scan counts them once. A former head can
            // become a tail here, so three coinciding edges end as tail, tail, head.
            last->bundleAbove[kClip] = false;
            last->bundleAbove[kSubject] = false;
            last->stateAbove = BundleState::tail;
        }
        last = e;
    }
}

// Scans the active edges from left to right at one boundary, keeping the parity above it and the
// horizontal state. Each edge's surroundings are classified and its contour is carried from
// outBelow to outAbove, or started, extended or merged.
void Sweep::processBoundary(double yb)
{
    // The scan begins left of everything, outside both polygons. For a difference "outside the
    // clip" is stored as 1.
    int parity[2] = {operation == ClipOperation::difference ? 1 : 0, 0};
    Horizontal horizontal[2] = {Horizontal::none, Horizontal::none};
    // The x of the vertex written last, which keeps several edges meeting at one point from adding
    // it more than once.
    double lastX = -DBL_MAX;
    // The contour left open along the boundary by one edge, for a later edge of the scan to pick
    // up.
    OutContour* current = nullptr;

    for (Edge* e = active; e != nullptr; e = e->next)
    {
        int exists[2];
        // Gives 1 for above only, 2 for below only and 3 for both, which selects the column pair
        // in nextHorizontal.
        for (int t : {kClip, kSubject})
            exists[t] = int(e->bundleAbove[t]) + 2 * int(e->bundleBelow[t]);
        if (exists[kClip] == 0 && exists[kSubject] == 0)
            continue;

        // Recorded before the parity changes, so it is the state left of the edge. processCrossing
        // reads it and keeps it up to date inside the beam.
        e->side[kClip] = parity[kClip];
        e->side[kSubject] = parity[kSubject];

        const bool pc = parity[kClip] != 0;
        const bool ps = parity[kSubject] != 0;
        const bool hc = horizontal[kClip] != Horizontal::none;
        const bool hs = horizontal[kSubject] != Horizontal::none;
        const bool ec = exists[kClip] != 0;
        const bool es = exists[kSubject] != 0;
        bool contributing;
        switch (operation)
        {
        case ClipOperation::exclusiveOr:
            contributing = ec || es;
            break;
        case ClipOperation::unionOf:
            // An edge of one polygon borders the union where the other polygon is absent above, or
            // where the other has a horizontal stretch here and so differs above and below. The
            // last term covers edges of both types that meet with equal parity. The default case
            // mirrors this, wanting the other polygon present.
            contributing = (ec && (!ps || hs)) || (es && (!pc || hc)) || (ec && es && pc == ps);
            break;
        default:
            contributing = (ec && (ps || hs)) || (es && (pc || hc)) || (ec && es && pc == ps);
            break;
        }
        // Seen in the sweep's direction the quadrant names are turned half round: the "bottom"
        // pair lies above yb, because parity follows bundleAbove, and "right" is the side before
        // the edge. Below the boundary the parity is the one above, changed where a horizontal
        // stretch is open.
        const bool bottomRight = join(pc, ps);
        const bool bottomLeft = join(pc != e->bundleAbove[kClip], ps != e->bundleAbove[kSubject]);
        const bool topRight = join(pc != hc, ps != hs);
        const bool topLeft = join((pc != hc) != e->bundleBelow[kClip], (ps != hs) != e->bundleBelow[kSubject]);

        for (int t : {kClip, kSubject})
        {
            // The table's columns use the new parity, so this comes before the lookup. The
            // quadrants above needed the old one, so it must also stay after them.
            parity[t] ^= int(e->bundleAbove[t]);
            if (exists[t] != 0)
                horizontal[t] = nextHorizontal[int(horizontal[t])][(exists[t] - 1) * 2 + parity[t]];
        }
        if (!contributing)
            continue;

        const double x = e->xBottom;
        // For the union of a flat-bottomed subject square with nothing near it, the lower left
        // corner gives 8 and starts a contour. The lower right corner gives 4, which adds a vertex
        // at the right end and hands the contour to that edge.
        const int vertexClass = int(topRight) + 2 * int(topLeft) + 4 * int(bottomRight) + 8 * int(bottomLeft);
        switch (vertexClass)
        {
        case externalMinimum:
        case internalMinimum:
            // startContour gives e one side of the new contour. The other side stays in current
            // until a later edge at this boundary takes it.
            current = startContour(e, x, yb);
            lastX = x;
            break;
        case externalRightIntermediate:
            // At a pointed minimum the second edge has the same x as the first, so the point is
            // already in the list and only the contour is handed over.
            if (x != lastX)
            {
                addRight(current, x, yb);
                lastX = x;
            }
            e->outAbove = current;
            current = nullptr;
            break;
        case externalLeftIntermediate:
            addLeft(e->outBelow, x, yb);
            lastX = x;
            current = e->outBelow;
            break;
        case externalMaximum:
            if (x != lastX)
            {
                addLeft(current, x, yb);
                lastX = x;
            }
            // On a flat top the left corner gave class 2 and left its contour in current, and the
            // right corner closes it here. For a plain square both arguments are the same contour,
            // and the merge just marks it as no hole.
            mergeRight(current, e->outBelow);
            current = nullptr;
            break;
        case internalLeftIntermediate:
            if (x != lastX)
            {
                addLeft(current, x, yb);
                lastX = x;
            }
            e->outAbove = current;
            current = nullptr;
            break;
        case internalRightIntermediate:
            addRight(e->outBelow, x, yb);
            lastX = x;
            current = e->outBelow;
            e->outBelow = nullptr;
            break;
        case internalMaximum:
            if (x != lastX)
            {
                addRight(current, x, yb);
                lastX = x;
            }
            mergeLeft(current, e->outBelow);
            current = nullptr;
            e->outBelow = nullptr;
            break;
        case internalMaximumAndMinimum:
            if (x != lastX)
            {
                addRight(current, x, yb);
                lastX = x;
            }
            mergeLeft(current, e->outBelow);
            e->outBelow = nullptr;
            // Two inside regions touch at this point. The contour below is closed first and a new
            // one started, so the point appears in both.
            current = startContour(e, x, yb);
            break;
        case externalMaximumAndMinimum:
            if (x != lastX)
            {
                addLeft(current, x, yb);
                lastX = x;
            }
            mergeRight(current, e->outBelow);
            e->outBelow = nullptr;
            current = startContour(e, x, yb);
            break;
        case leftEdge:
            // A vertex is due only where the edge itself begins, which is a bend in the border.
            // Boundaries caused by other vertices pass a straight edge without adding points to
            // it.
            if (e->bottom.y == yb)
                addLeft(e->outBelow, x, yb);
            e->outAbove = e->outBelow;
            lastX = x;
            break;
        case rightEdge:
            if (e->bottom.y == yb)
                addRight(e->outBelow, x, yb);
            e->outAbove = e->outBelow;
            lastX = x;
            break;
        default:
            break;
        }
    }
}

void Sweep::computeTops(double yb, double yt)
{
    for (Edge* e = active; e != nullptr;)
    {
        Edge* next = e->next;
        // An edge that ends at the top of the beam takes its stored top.x rather than a computed
        // x, so rounding cannot shift it away from the vertex it meets there.
        if (e->top.y == yb)
            removeActive(e); // ends here; its successor (if any) is already in
        else
            e->xTop = e->top.y == yt ? e->top.x : e->bottom.x + e->dx * (yt - e->bottom.y);
        e = next;
    }
}

void Sweep::findCrossings(double dy)
{
    // The edges that carry a bundle, left to right at the bottom of the beam,
    // go into a list sorted by x at the top; each one passes the entries to
    // its right there, and each passing is a crossing inside the beam.
    crossings.clear();
    std::vector<Edge*> sorted;
    for (Edge* e = active; e != nullptr; e = e->next)
    {
        // Tails are left out, since swapBundles moves them along with their head. A head whose
        // flags cancelled stays in, because its place in the list must still change.
        if (e->stateAbove != BundleState::head && !e->bundleAbove[kClip] && !e->bundleAbove[kSubject])
            continue;
        size_t place = sorted.size();
        while (place > 0)
        {
            Edge* s = sorted[place - 1];
            const double denominator = (s->xTop - s->xBottom) - (e->xTop - e->xBottom);
            // Entries are in order of xTop, so the first one that is not passed ends the search.
            // The slope and denominator tests keep nearly parallel edges out of the division.
            if (e->xTop >= s->xTop || e->dx == s->dx || std::fabs(denominator) <= DBL_EPSILON)
                break;
            // r is the fraction of the beam's height at which the two lines meet. With s going
            // from x 0 to 6 and e from 4 to 2, the denominator is 8 and r is 0.5. Both are then at
            // x 3, and in a beam 10 high y is 5.
            const double r = (e->xBottom - s->xBottom) / denominator;
            const Crossing crossing{s, e, s->xBottom + r * (s->xTop - s->xBottom), r * dy};
            // Sorted by y; a new crossing after those of equal y.
            const auto at = std::upper_bound(crossings.begin(), crossings.end(), crossing.y,
                                             [](double y, const Crossing& c) { return y < c.y; });
            // processCrossing changes sides and list order as it goes, so lower crossings have to
            // be handled before higher ones.
            crossings.insert(at, crossing);
            --place;
        }
        sorted.insert(sorted.begin() + std::ptrdiff_t(place), e);
    }
}

// Classifies the point where two edges swap places, passes contours between them and then updates
// their sides and order. It relies on outAbove and side as left by processBoundary and by earlier
// crossings of the beam.
void Sweep::processCrossing(const Crossing& crossing, double yb)
{
    Edge* e0 = crossing.left;
    Edge* e1 = crossing.right;
    const bool carries0 = e0->bundleAbove[kClip] || e0->bundleAbove[kSubject];
    const bool carries1 = e1->bundleAbove[kClip] || e1->bundleAbove[kSubject];
    // A bundle whose flags cancelled borders nothing, so its crossings change the list order and
    // no contour.
    if (carries0 && carries1)
    {
        OutContour* p = e0->outAbove;
        OutContour* q = e1->outAbove;
        const double x = crossing.x;
        const double y = crossing.y + yb;

        // The state, per type, of the wedge below the crossing, between the two edges: right of e0
        // and left of e1. Where neither edge carries the type, both sides have to agree that it is
        // inside.
        bool inside[2];
        for (int t : {kClip, kSubject})
            inside[t] = (e0->bundleAbove[t] && e0->side[t] == 0) || (e1->bundleAbove[t] && e1->side[t] != 0) ||
                        (!e0->bundleAbove[t] && !e1->bundleAbove[t] && e0->side[t] != 0 && e1->side[t] != 0);
        const bool ic = inside[kClip];
        const bool is = inside[kSubject];
        // Here the four quadrants are the wedges around the crossing: topRight is below it,
        // topLeft to its right, bottomRight to its left and bottomLeft above. Passing e0 or e1
        // flips the types that edge carries.
        const bool topRight = join(ic, is);
        const bool topLeft = join(ic != e1->bundleAbove[kClip], is != e1->bundleAbove[kSubject]);
        const bool bottomRight = join(ic != e0->bundleAbove[kClip], is != e0->bundleAbove[kSubject]);
        const bool bottomLeft = join((ic != e1->bundleAbove[kClip]) != e0->bundleAbove[kClip],
                                     (is != e1->bundleAbove[kSubject]) != e0->bundleAbove[kSubject]);
        // In a union, let a subject's right edge cross a clip's left edge with a gap between them
        // below. The wedge below is outside and the other three are inside, giving 2 + 4 + 8 = 14.
        // That closes the gap at this point.
        const int vertexClass = int(topRight) + 2 * int(topLeft) + 4 * int(bottomRight) + 8 * int(bottomLeft);

        switch (vertexClass)
        {
        case externalMinimum:
        case internalMinimum:
            // startContour sets e0's contour and this line e1's, so both edges that leave the
            // point draw the new contour.
            e1->outAbove = startContour(e0, x, y);
            break;
        case externalRightIntermediate:
        case internalLeftIntermediate:
            if (p != nullptr)
            {
                if (vertexClass == externalRightIntermediate)
                    addRight(p, x, y);
                else
                    addLeft(p, x, y);
                // Above the crossing e1 runs where the border goes on, so it takes over e0's
                // contour. e0 lies within or outside the result from here and gives its contour
                // up.
                e1->outAbove = p;
                e0->outAbove = nullptr;
            }
            break;
        case externalLeftIntermediate:
        case internalRightIntermediate:
            if (q != nullptr)
            {
                if (vertexClass == externalLeftIntermediate)
                    addLeft(q, x, y);
                else
                    addRight(q, x, y);
                e0->outAbove = q;
                e1->outAbove = nullptr;
            }
            break;
        case externalMaximum:
        case internalMaximum:
            // Without two contours to join there is nothing to close, and the point is left out.
            if (p != nullptr && q != nullptr)
            {
                if (vertexClass == externalMaximum)
                {
                    addLeft(p, x, y);
                    mergeRight(p, q);
                }
                else
                {
                    addRight(p, x, y);
                    mergeLeft(p, q);
                }
                e0->outAbove = nullptr;
                e1->outAbove = nullptr;
            }
            break;
        case internalMaximumAndMinimum:
        case externalMaximumAndMinimum:
            if (p != nullptr && q != nullptr)
            {
                if (vertexClass == externalMaximumAndMinimum)
                {
                    addLeft(p, x, y);
                    mergeRight(p, q);
                }
                else
                {
                    addRight(p, x, y);
                    mergeLeft(p, q);
                }
                // Both pointers still name the merged contours, so both are replaced: e0's inside
                // the call and e1's by the assignment.
                e1->outAbove = startContour(e0, x, y);
            }
            break;
        default:
            break;
        }
    }

    // Crossing an edge of a type puts the other edge on the other side of it.
    for (int t : {kClip, kSubject})
    {
        const bool flip1 = e0->bundleAbove[t];
        const bool flip0 = e1->bundleAbove[t];
        if (flip1)
            e1->side[t] = 1 - e1->side[t];
        if (flip0)
            e0->side[t] = 1 - e0->side[t];
    }
    // Needed even when no contour changed: later crossings and the next boundary's scan rely on
    // the list being in x order.
    swapBundles(e0, e1);
}

// With tail a and head L followed by tail b and head R, the list a, L, b, R becomes b, R, a, L.
// The order inside each bundle is kept, so every tail still stands before its head.
void Sweep::swapBundles(Edge* left, Edge* right)
{
    // A bundle is its tails followed by its head; move the right bundle as a
    // block in front of the left one.
    Edge* leftFirst = left;
    while (leftFirst->previous != nullptr && leftFirst->previous->stateAbove == BundleState::tail)
        leftFirst = leftFirst->previous;
    Edge* rightFirst = right;
    while (rightFirst->previous != nullptr && rightFirst->previous->stateAbove == BundleState::tail &&
           rightFirst->previous != left)
        rightFirst = rightFirst->previous;
    if (rightFirst == leftFirst)
        return;

    // Unlink [rightFirst .. right].
    if (rightFirst->previous != nullptr)
        rightFirst->previous->next = right->next;
    else
        active = right->next;
    // The block is cut out completely before it goes back in. When the two bundles are neighbours,
    // the left head must first link to whatever followed the right one, or the list would turn
    // into a ring.
    if (right->next != nullptr)
        right->next->previous = rightFirst->previous;

    // Insert it before leftFirst.
    Edge* before = leftFirst->previous;
    rightFirst->previous = before;
    if (before != nullptr)
        before->next = rightFirst;
    else
        active = rightFirst;
    right->next = leftFirst;
    leftFirst->previous = right;
}

// Turns the state above the finished beam into the state below the next boundary, and replaces
// each edge that ends at yt by the next edge of its bound.
void Sweep::advanceToNextBeam(double yt)
{
    for (Edge* e = active; e != nullptr;)
    {
        Edge* next = e->next;
        Edge* successor = e->successor;
        Edge* carried = e;
        // An edge that ends at yt without a successor stays in the list. processBoundary still
        // needs it to close its contour, and computeTops removes it afterwards. A successor needs
        // no new xBottom, as makeEdge set it to its bottom vertex.
        if (e->top.y == yt && successor != nullptr)
        {
            // The bound goes on: the successor takes the edge's place and what
            // it carried.
            successor->previous = e->previous;
            successor->next = e->next;
            if (e->previous != nullptr)
                e->previous->next = successor;
            else
                active = successor;
            if (e->next != nullptr)
                e->next->previous = successor;
            carried = successor;
        }
        else
        {
            e->xBottom = e->xTop;
        }
        carried->outBelow = e->outAbove;
        carried->stateBelow = e->stateAbove;
        carried->bundleBelow[kClip] = e->bundleAbove[kClip];
        carried->bundleBelow[kSubject] = e->bundleAbove[kSubject];
        // Cleared after the copy to outBelow, so the next processBoundary decides anew which
        // contour the edge draws.
        e->outAbove = nullptr;
        e = next;
    }
}

// Handles one boundary at a time, and the steps depend on each other: bundles are formed before
// classification, contours and top positions exist before crossings are processed, and the state
// is carried up last.
void Sweep::run()
{
    std::sort(beams.begin(), beams.end());
    // Equal values are removed, so yt lies above yb in every beam and dy is never zero.
    beams.erase(std::unique(beams.begin(), beams.end()), beams.end());

    size_t nextMinimum = 0;
    for (size_t beam = 0; beam < beams.size(); ++beam)
    {
        const double yb = beams[beam];
        const bool haveTop = beam + 1 < beams.size();
        // At the highest boundary no beam follows. The steps up to computeTops still run there to
        // close the last contours.
        const double yt = haveTop ? beams[beam + 1] : yb;

        // Exact comparison works because every minimum's y was also put into beams, from the same
        // vertex.
        if (nextMinimum < minima.size() && minima[nextMinimum].y == yb)
        {
            for (Edge* bound : minima[nextMinimum].bounds)
                insertActive(bound);
            ++nextMinimum;
        }
        // Happens between polygons that lie apart in y, where a beam holds no edges.
        if (active == nullptr)
            continue;

        bundleAtBoundary(yb);
        processBoundary(yb);
        computeTops(yb, yt);
        if (!haveTop)
            break;

        findCrossings(yt - yb);
        for (const Crossing& crossing : crossings)
            processCrossing(crossing, yb);
        advanceToNextBeam(yt);
    }
}

OutContour* Sweep::startContour(Edge* edge, double x, double y)
{
    OutContour& contour = contours.emplace_back();
    OutVertex& v = vertices.emplace_back(OutVertex{x, y, nullptr});
    // A new contour has one vertex that is both its left and right end, and it is its own proxy
    // until it is merged.
    contour.first = contour.last = &v;
    contour.proxy = &contour;
    contourList.push_back(&contour);
    edge->outAbove = &contour;
    return &contour;
}

void Sweep::addLeft(OutContour* contour, double x, double y)
{
    if (contour == nullptr)
        return;
    // Edges may still hold a contour that has been merged away, so vertices go to the list of its
    // proxy. The same holds in addRight.
    OutContour* list = contour->proxy;
    list->first = &vertices.emplace_back(OutVertex{x, y, list->first});
}

void Sweep::addRight(OutContour* contour, double x, double y)
{
    if (contour == nullptr)
        return;
    OutContour* list = contour->proxy;
    OutVertex* v = &vertices.emplace_back(OutVertex{x, y, nullptr});
    list->last->next = v;
    list->last = v;
}

void Sweep::retarget(OutContour* from, OutContour* to)
{
    for (OutContour* c : contourList)
    {
        // Contours merged into from earlier are moved as well. If A went into B and B now goes
        // into C, both A and B point at C, so one step through proxy always finds the survivor.
        if (c->proxy == from)
        {
            c->active = false;
            c->proxy = to;
        }
    }
}

void Sweep::mergeLeft(OutContour* p, OutContour* q)
{
    if (p == nullptr || q == nullptr)
        return;
    OutContour* target = q->proxy;
    // The flag is set even when both sides are the same list. That case closes the contour, and
    // the last merge decides whether it is a hole.
    target->hole = true;
    OutContour* source = p->proxy;
    if (source == target)
        return;
    // The callers have just added the meeting point at the right end of p, so joining there puts
    // it into the combined list once. mergeRight does the same at the left end of p.
    source->last->next = target->first;
    target->first = source->first;
    retarget(source, target);
}

void Sweep::mergeRight(OutContour* p, OutContour* q)
{
    if (p == nullptr || q == nullptr)
        return;
    OutContour* target = q->proxy;
    target->hole = false;
    OutContour* source = p->proxy;
    if (source == target)
        return;
    target->last->next = source->first;
    target->last = source->last;
    retarget(source, target);
}

bool Sweep::writeResult(ClipPolygon& result) const
{
    struct Output
    {
        const OutContour* contour;
        int count;
    };
    std::vector<Output> outputs;
    for (const OutContour* c : contourList)
    {
        if (!c->active)
            continue;
        int count = 0;
        for (const OutVertex* v = c->proxy->first; v != nullptr; v = v->next)
            ++count;
        // One or two vertices enclose no area, so such contours are left out of the result.
        if (count > 2)
            outputs.push_back({c, count});
    }
    result = ClipPolygon{0, nullptr, nullptr};
    if (outputs.empty())
        return true;

    const size_t n = outputs.size();
    auto* holes = static_cast<int*>(std::malloc(n * sizeof(int)));
    // Zeroed, so that after a failure the cleanup can free every slot, including those that never
    // got vertices.
    auto* out = static_cast<ClipContour*>(std::calloc(n, sizeof(ClipContour)));
    bool ok = holes != nullptr && out != nullptr;
    for (size_t i = 0; ok && i < n; ++i)
    {
        const Output& o = outputs[i];
        holes[i] = o.contour->proxy->hole ? 1 : 0;
        out[i].vertices = static_cast<ClipVertex*>(std::malloc(size_t(o.count) * sizeof(ClipVertex)));
        if (out[i].vertices == nullptr)
        {
            ok = false;
            break;
        }
        out[i].vertexCount = o.count;
        // The list is written from the last slot backwards.
        int slot = o.count;
        // With three vertices the first in the list lands in slot 2 and the last in slot 0.
        for (const OutVertex* v = o.contour->proxy->first; v != nullptr; v = v->next)
            out[i].vertices[--slot] = ClipVertex{v->x, v->y};
    }
    if (!ok)
    {
        for (size_t i = 0; out != nullptr && i < n; ++i)
            std::free(out[i].vertices);
        std::free(out);
        std::free(holes);
        return false;
    }
    result = ClipPolygon{int(n), holes, out};
    return true;
}

struct Box
{
    // Starts inside out, so the first vertex sets all four sides, and the box of a contour without
    // vertices keeps right below left and meets no ordinary box.
    double left = DBL_MAX;
    double bottom = DBL_MAX;
    double right = -DBL_MAX;
    double top = -DBL_MAX;

    bool overlaps(const Box& o) const
    {
        // Boxes that share just an edge or a corner count as overlapping, which keeps touching
        // contours in the sweep.
        return right >= o.left && left <= o.right && top >= o.bottom && bottom <= o.top;
    }
};

std::vector<Box> contourBoxes(const ClipPolygon& polygon)
{
    std::vector<Box> boxes(size_t(std::max(polygon.contourCount, 0)));
    for (int c = 0; c < polygon.contourCount; ++c)
    {
        const ClipContour& contour = polygon.contours[c];
        for (int i = 0; contour.vertices != nullptr && i < contour.vertexCount; ++i)
        {
            Box& b = boxes[size_t(c)];
            b.left = std::min(b.left, contour.vertices[i].x);
            b.right = std::max(b.right, contour.vertices[i].x);
            b.bottom = std::min(b.bottom, contour.vertices[i].y);
            b.top = std::max(b.top, contour.vertices[i].y);
        }
    }
    return boxes;
}

bool allFinite(const ClipPolygon& polygon)
{
    for (int c = 0; c < polygon.contourCount; ++c)
    {
        const ClipContour& contour = polygon.contours[c];
        for (int i = 0; contour.vertices != nullptr && i < contour.vertexCount; ++i)
        {
            // Sorting the beams and matching y values exactly both need ordinary numbers, and a
            // NaN compares unequal even to itself.
            if (!std::isfinite(contour.vertices[i].x) || !std::isfinite(contour.vertices[i].y))
                return false;
        }
    }
    return true;
}

bool computeClip(ClipOperation operation, const ClipPolygon& subject, const ClipPolygon& clip, ClipPolygon& result)
{
    const bool noSubject = subject.contourCount <= 0;
    const bool noClip = clip.contourCount <= 0;
    const bool andLike = operation == ClipOperation::difference || operation == ClipOperation::intersection;
    result = ClipPolygon{0, nullptr, nullptr};
    // An empty result is the correct answer in these cases, so they succeed. A union with one
    // empty input, or a difference without a clip, still goes through the sweep with the polygon
    // that is there.
    if ((noSubject && noClip) || (noSubject && andLike) || (noClip && operation == ClipOperation::intersection))
        return true;
    if (!allFinite(subject) || !allFinite(clip))
        return false;

    // Contours whose boxes meet nothing of the other polygon cannot change a
    // difference or an intersection.
    std::vector<bool> subjectUsed(size_t(std::max(subject.contourCount, 0)), true);
    std::vector<bool> clipUsed(size_t(std::max(clip.contourCount, 0)), true);
    if (andLike && !noSubject && !noClip)
    {
        const auto subjectBoxes = contourBoxes(subject);
        const auto clipBoxes = contourBoxes(clip);
        for (size_t c = 0; c < clipBoxes.size(); ++c)
            clipUsed[c] = std::any_of(subjectBoxes.begin(), subjectBoxes.end(),
                                      [&](const Box& s) { return s.overlaps(clipBoxes[c]); });
        // For a difference a subject contour that meets no clip box stays whole in the result, so
        // subject contours are dropped for an intersection only.
        if (operation == ClipOperation::intersection)
        {
            for (size_t s = 0; s < subjectBoxes.size(); ++s)
                subjectUsed[s] = std::any_of(clipBoxes.begin(), clipBoxes.end(),
                                             [&](const Box& c) { return c.overlaps(subjectBoxes[s]); });
        }
    }

    Sweep sweep(operation);
    if (!noSubject)
        sweep.addPolygon(subject, subjectUsed, kSubject);
    if (!noClip)
        sweep.addPolygon(clip, clipUsed, kClip);
    // Nothing is left when all contours were dropped or flat, and the result is already empty.
    if (sweep.empty())
        return true;
    sweep.run();
    return sweep.writeResult(result);
}
} // namespace

// Appends a deep copy of the contour, so the caller keeps its own vertices. Everything is
// allocated before the polygon is touched, and a failed allocation leaves it as it was.
bool clipAddContour(ClipPolygon* polygon, const ClipContour* contour, int hole)
{
    const int count = std::max(polygon->contourCount, 0);
    const int vertexCount = std::max(contour->vertexCount, 0);
    ClipVertex* vertices = nullptr;
    if (vertexCount > 0)
    {
        vertices = static_cast<ClipVertex*>(std::malloc(size_t(vertexCount) * sizeof(ClipVertex)));
        if (vertices == nullptr)
            return false;
        std::memcpy(vertices, contour->vertices, size_t(vertexCount) * sizeof(ClipVertex));
    }
    auto* holes = static_cast<int*>(std::malloc(size_t(count + 1) * sizeof(int)));
    auto* contours = static_cast<ClipContour*>(std::malloc(size_t(count + 1) * sizeof(ClipContour)));
    if (holes == nullptr || contours == nullptr)
    {
        std::free(vertices);
        std::free(holes);
        std::free(contours);
        return false;
    }
    if (count > 0)
    {
        std::memcpy(holes, polygon->holeFlags, size_t(count) * sizeof(int));
        // This copies the existing contours' vertex pointers, not their vertices. The vertices
        // move over to the new array, so just the two old arrays are freed below.
        std::memcpy(contours, polygon->contours, size_t(count) * sizeof(ClipContour));
    }
    // The flag is stored for the polygon's users. clipPolygons does not read it from its inputs
    // and works out the inside by parity alone.
    holes[count] = hole;
    contours[count] = ClipContour{vertexCount, vertices};
    std::free(polygon->holeFlags);
    std::free(polygon->contours);
    polygon->holeFlags = holes;
    polygon->contours = contours;
    polygon->contourCount = count + 1;
    return true;
}

bool clipPolygons(ClipOperation operation, const ClipPolygon* subject, const ClipPolygon* clip, ClipPolygon* result)
{
    ClipPolygon computed{0, nullptr, nullptr};
    bool ok = false;
    try
    {
        ok = computeClip(operation, *subject, *clip, computed);
    }
    catch (const std::bad_alloc&)
    {
        // Nothing has to be freed here, since computed receives its arrays in the last step of
        // computeClip, after which nothing throws. A failed run gives an empty result, even when
        // the result is also an input.
        ok = false;
    }
    // The result may be one of the inputs: free it only now. Any other result
    // is taken to be empty, as callers start it.
    if (result == subject || result == clip)
        clipFreePolygon(result);
    *result = computed;
    return ok;
}

void clipFreePolygon(ClipPolygon* polygon)
{
    for (int c = 0; c < polygon->contourCount; ++c)
        std::free(polygon->contours[c].vertices);
    std::free(polygon->holeFlags);
    std::free(polygon->contours);
    // Leaves a valid empty polygon, so it can be filled again or freed a second time without
    // effect. The ClipPolygon struct itself stays with the caller.
    polygon->contourCount = 0;
    polygon->holeFlags = nullptr;
    polygon->contours = nullptr;
}
