/*
 * Keeps parameter ranges of a curve as flat lists of floats, where entries 0 and 1 form the first
 * pair, 2 and 3 the second, and the space between two pairs is a gap. The editing methods insert
 * two values at a time, so pairs stay aligned, and they may leave pairs of zero length that the
 * queries skip. ClearHiddenParts removes such leftovers after a run of edits.
 */
#include "engine/geometry/ParamIntervals.h"

#include <cmath>

namespace cvp {

namespace {

constexpr double Tol = ParameterTolerance;

// t lies inside a pair of the snapshot in a way that lets Hide act there.
bool InSnapshot(const TSingleArray& list, double t, bool after) {
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        const double a = list[i];
        const double b = list[i + 1];
        if (std::fabs(b - a) <= Tol) continue;
        // Strictly inside a pair both directions count. At the start only hiding after t has
        // something to remove, and at the end only hiding before it.
        if ((t - a > Tol && b - t > Tol) || (std::fabs(a - t) < Tol && after) || (std::fabs(b - t) < Tol && !after))
            return true;
    }
    return false;
}

// Splits the first pair or gap of list that holds t (Hide and Disable).
void HideIn(TSingleArray& list, double t, bool after) {
    const float ft = static_cast<float>(t);
    for (std::size_t i = 1; i < list.size(); ++i) {
        const double a = list[i - 1];
        const double b = list[i];
        if (b - a <= Tol) continue;
        // An odd i closes a pair, an even i closes the gap between two pairs.
        const bool pair = (i % 2) == 1;
        bool qualifies;
        // For a pair the test lets t sit on the end from which hiding removes the whole pair, the
        // start for after and the end otherwise.
        if (pair)
            qualifies = after ? (t - a > -Tol && b - t > Tol) : (t - a > 0 && b - t > -Tol);
        else
            qualifies = t - a > Tol && b - t > Tol;
        if (!qualifies) continue;
        // The entries from position i - 1 become a, t, b, b or a, a, t, b.
        const bool tFirst = pair ? after : !after;
        // Both values are read before the insert shifts them. The pair 0, 1 split at 0.4 becomes
        // 0, 0.4, 1, 1 with after, which keeps the front, and 0, 0, 0.4, 1 without it. In a gap
        // the side that is not being hidden becomes visible: 0, 0.2, 0.8, 1 at 0.5 with after
        // gives 0, 0.2, 0.2, 0.5, 0.8, 1.
        const float fa = list[i - 1];
        const float fb = list[i];
        const float ins[4] = {fa, tFirst ? ft : fa, tFirst ? fb : ft, fb};
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), 2, 0.0f);
        for (int k = 0; k < 4; ++k) list[i - 1 + k] = ins[k];
        return;
    }
}

}  // namespace

void TParamIntervals::SetVisible() {
    Visible = true;
    VisibleParts = {0, 1};
    VBParts = VisibleParts;
}

void TParamIntervals::SetHide() {
    Visible = false;
    // One empty pair stays, so the list keeps its even length. VBParts is left as it was.
    VisibleParts = {0, 0};
}

void TParamIntervals::Hide(double t, bool after, bool checkVP) {
    if (checkVP) {
        // The first checked call stores the list, and later ones test against that state, not
        // against what earlier calls left. From 0, 1, hiding after 0.3 and then before 0.6 passes
        // the second test although 0.6 is hidden by then. Splitting the gap gives 0, 0.3, 0.6, 1,
        // 1, 1, so only 0.3 to 0.6 is hidden.
        if (TempVP.empty()) TempVP = VisibleParts;
        if (!InSnapshot(TempVP, t, after)) return;
    }
    HideIn(VisibleParts, t, after);
}

void TParamIntervals::Disable(double t, bool after) { HideIn(EnableParts, t, after); }

void TParamIntervals::HidePart(double t) {
    for (std::size_t i = 0; i + 1 < VisibleParts.size(); i += 2) {
        const double s = VisibleParts[i];
        const double e = VisibleParts[i + 1];
        if (std::fabs(e - s) > Tol && t - s > 0 && e - t > -Tol) {
            // s, e becomes s, s, e, e.
            const float fs = VisibleParts[i];
            VisibleParts.insert(VisibleParts.begin() + static_cast<std::ptrdiff_t>(i) + 1, 2, fs);
            // The insert has produced s, s, s, e, and copying e one place forward leaves two empty
            // pairs with the old ends still recorded.
            VisibleParts[i + 2] = VisibleParts[i + 3];
            return;
        }
    }
}

void TParamIntervals::Cut(double t) {
    for (std::size_t i = 0; i + 1 < VisibleParts.size(); i += 2) {
        const double s = VisibleParts[i];
        const double e = VisibleParts[i + 1];
        if (t - s >= -Tol && e - t >= -Tol) {
            const float ft = static_cast<float>(t);
            // Storing t twice divides the pair without hiding anything: 0, 1 cut at 0.5 becomes 0,
            // 0.5, 0.5, 1. A cut at an end leaves an empty pair there.
            VisibleParts.insert(VisibleParts.begin() + static_cast<std::ptrdiff_t>(i) + 1, 2, ft);
            return;
        }
    }
}

void TParamIntervals::ClearHiddenParts(bool join_cuts) {
    if (VisibleParts.size() == 2) return;
    // The length is even, so the walk starts at an odd index and a step of 2 compares pairs only.
    // A step of 1 also visits the gaps, and removing a gap of zero length joins the two parts of a
    // cut.
    const int step = join_cuts ? 1 : 2;
    for (int i = static_cast<int>(VisibleParts.size()) - 1; i >= 1;) {
        if (std::fabs(static_cast<double>(VisibleParts[i]) - VisibleParts[i - 1]) < Tol) {
            // The last pair is never erased, since other methods expect one to split. The curve is
            // marked invisible instead.
            if (VisibleParts.size() == 2) {
                Visible = false;
                break;
            }
            VisibleParts.erase(VisibleParts.begin() + (i - 1), VisibleParts.begin() + i + 1);
            i -= 2;
        } else {
            i -= step;
        }
    }
    TempVP.clear();
    // The flag can only be switched off here, so a curve hidden before the cleanup stays hidden.
    if (Visible) Visible = IsVisible();
}

void TParamIntervals::CopyVParts(const TParamIntervals& e, bool invert) {
    if (invert) {
        // The complement: a leading 0 and a closing 1 turn the gaps into pairs.
        VisibleParts.clear();
        VisibleParts.reserve(e.VisibleParts.size() + 2);
        // For example 0.2, 0.5 becomes 0, 0.2, 0.5, 1. If the source starts at 0, the first new
        // pair is empty and the queries pass over it.
        VisibleParts.push_back(0);
        VisibleParts.insert(VisibleParts.end(), e.VisibleParts.begin(), e.VisibleParts.end());
        VisibleParts.push_back(1);
    } else {
        VisibleParts = e.VisibleParts;
    }
    Visible = e.Visible;
    EnableParts = {0, 1};
}

bool TParamIntervals::IsIntersectionPoint(double t) const {
    for (float p : IPoints)
        if (std::fabs(p - t) < Tol) return true;
    return false;
}

bool TParamIntervals::IsVisible() const {
    for (std::size_t i = 0; i + 1 < VisibleParts.size(); i += 2)
        if (std::fabs(static_cast<double>(VisibleParts[i + 1]) - VisibleParts[i]) > Tol) return true;
    return false;
}

bool TParamIntervals::IsVisiblePart(double t, bool /*check_mode*/) const {
    for (std::size_t i = 0; i + 1 < VisibleParts.size(); i += 2) {
        const double s = VisibleParts[i];
        const double e = VisibleParts[i + 1];
        // The ends count exactly here, whereas IsVBPart accepts t slightly outside them.
        if (std::fabs(e - s) > Tol && s <= t && t <= e) return true;
    }
    return false;
}

bool TParamIntervals::IsVBPart(double t) const {
    for (std::size_t i = 0; i + 1 < VBParts.size(); i += 2) {
        const double s = VBParts[i];
        const double e = VBParts[i + 1];
        if (std::fabs(e - s) > Tol && t - s > -Tol && e - t > -Tol) return true;
    }
    return false;
}

bool TParamIntervals::IsVisiblePart2(int sind) const {
    if (sind < 0 || static_cast<std::size_t>(sind) + 1 >= VisibleParts.size()) return false;
    // sind is the position of an entry, not the number of a pair: 0 measures the first pair, 2 the
    // second, and an odd value the gap that follows a pair.
    return static_cast<double>(VisibleParts[sind + 1]) - VisibleParts[sind] > SpanTolerance;
}

}  // namespace cvp
