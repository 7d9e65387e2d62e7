/*
 * Turns the measured width of a status bar into the right edge of each part and, for a bar that
 * paints itself, into text rectangles. StatusRoom gives the usable width, AlignFieldsRight hands
 * it out from the last field leftwards, and the layout functions give the remainder to the
 * guidance part. The paint plan repeats the same walk in client coordinates, so a change to one
 * must be matched in the other. Everything works on its arguments alone.
 */
#include "framework/StatusLayout.h"

#include <algorithm>

int StatusRoom(const StatusLayoutInput& in) {
  int room = in.clientWidth - in.hBorder;
  room -= in.frameMaximised ? in.hBorder : in.clientHeight;
  return room;
}

namespace {

// Right-aligns the parts from the last down to index `first` while room is left; answers
// what remains for the part before them.
int AlignFieldsRight(const StatusLayoutInput& in, std::vector<int>& edges, int first) {
  int room = StatusRoom(in);
  const int count = (int)in.widths.size();
  // An edge is set before its width is taken off, so a field too wide for the room still gets an
  // edge and the parts before it keep 0. With room 178 and last widths 500 and 30, gap 2, the
  // edges are 146 and 178.
  for (int i = count - 1; i >= first && room > 0; --i) {
    edges[i] = room;
    room = std::max(0, room - (in.widths[i] + in.gap));
  }
  return room;
}

}  // namespace

std::vector<int> LayoutStatusParts(const StatusLayoutInput& in) {
  std::vector<int> edges(in.widths.size(), 0);
  if (edges.empty()) return edges;
  edges[0] = in.barWidth > 0 ? in.barWidth + in.gap : 0;
  const int rest = AlignFieldsRight(in, edges, 2);
  if (edges.size() > 1) edges[1] = rest;
  return edges;
}

std::vector<int> LayoutAlbumStatusParts(const StatusLayoutInput& in) {
  std::vector<int> edges(in.widths.size(), 0);
  if (edges.size() > 2) edges[2] = in.barWidth > 0 ? in.barWidth + in.gap : 0;
  const int rest = AlignFieldsRight(in, edges, 4);
  if (edges.size() > 3) edges[3] = rest;
  return edges;
}

std::vector<int> LayoutAlbumProgressParts(const StatusLayoutInput& in) {
  std::vector<int> edges(in.widths.size(), 0);
  if (edges.empty()) return edges;
  const int room = StatusRoom(in);
  const int first = std::max(room / 5, 100);
  // The test is strict: a room of exactly 100 goes wholly to the text.
  if (room - first > 0) {
    edges[0] = first;
    if (edges.size() > 1) edges[1] = room;
  } else {
    edges[0] = room;  // no room left for the gauge
  }
  return edges;
}

std::vector<StatusPaintText> PlanAlbumStatusPaint(const StatusLayoutInput& in, const RECT& client,
                                                  bool progress, const std::vector<bool>& hasText) {
  std::vector<StatusPaintText> plan;
  const int count = (int)std::min(in.widths.size(), hasText.size());
  const LONG top = client.top + in.vBorder + 1, bottom = client.bottom + 1;
  const LONG left = client.left + in.hBorder;
  if (progress) {
    if (count > 0 && hasText[0]) {
      const std::vector<int> edges = LayoutAlbumProgressParts(in);
      plan.push_back({0, RECT{left, top, left + edges[0] + 1, bottom}, true});
    }
    return plan;
  }
  const LONG start = left + (in.barWidth > 0 ? in.barWidth + in.gap : 0);
  LONG right = client.left + StatusRoom(in);
  for (int i = count - 1; i >= 4 && right > start; --i) {
    // With right 578, width 40 and gap 2, take is 42, the field spans 538 to 578 and the next one
    // ends at 536. When take is below the gap, the limit makes the rectangle empty and it is
    // skipped.
    const LONG take = std::min<LONG>(right - start, in.widths[i] + in.gap);
    // The gap lies between two fields, at the left of each.
    const LONG fieldLeft = std::min<LONG>(right, right - take + in.gap);
    // A field without text is not drawn but still uses up its room below, so its neighbours stay
    // in place.
    if (hasText[i] && fieldLeft < right) plan.push_back({i, RECT{fieldLeft, top, right, bottom}, true});
    right -= take;
  }
  if (count > 3 && hasText[3] && right > start) plan.push_back({3, RECT{start, top, right, bottom}, false});
  return plan;
}
