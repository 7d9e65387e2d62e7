/*
 * Looks up an event in one response table by linear search. The event's kind decides which entry
 * fields are compared, and the first matching entry is stored in info for a later Dispatch.
 */
#include "platform/classlib/TEventHandler.h"

namespace {

bool Matches(const TResponseTableEntry& e, const TEventInfo& info) {
  using K = TResponseTableEntry;
  switch (info.Kind) {
    case K::Message:
      // The kind is tested first because RegisteredMsg is null in entries of other kinds.
      return (e.Kind == K::Message && e.Msg == info.Msg) ||
             (e.Kind == K::Registered && e.RegisteredMsg() == info.Msg);
    case K::Command:
    case K::CommandEnable:
      return e.Kind == info.Kind && e.Id == info.Id;
    case K::ChildNotify:
      // The first match wins, so an all-codes entry hides any entry for a specific code placed
      // after it.
      return (e.Kind == K::ChildNotify && e.Id == info.Id && e.Code == info.Code) ||
             (e.Kind == K::ChildNotifyAll && e.Id == info.Id);
    case K::Notify:
      return (e.Kind == K::Notify && e.Id == info.Id && e.Code == info.Code) ||
             (e.Kind == K::NotifyAll && e.Id == info.Id);
    case K::NotifyAtChild:
    case K::NotifyReflect:
      return e.Kind == info.Kind && e.Code == info.Code;
    default:
      return false;
  }
}

}  // namespace

bool SearchEntries(const TResponseTableEntry* entries, TEventInfo& info) {
  for (const TResponseTableEntry* e = entries; e->Kind != TResponseTableEntry::End; ++e) {
    if (Matches(*e, info)) {
      info.Entry = e;
      return true;
    }
  }
  return false;
}
