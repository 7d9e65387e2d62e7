// What the catalog keeps in the preferences file: the expanded state of the fixed groups and
// the two default display styles. They are handed to the catalog after the preferences are
// read (before it is made, so that the roots of a new catalog take them) and taken from it
// before the preferences are written.
#pragma once

class PhxData;

void GiveCatalogPreferences();
// The default styles come from the two root groups when the catalog has them.
void TakeCatalogPreferences(const PhxData* catalog);
