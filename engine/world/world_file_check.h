#pragma once
// A world read from a file must hold trees: no parent chain of an aspect or
// properties record may loop, and every child list must end and agree with
// the children's parent links. Placements and finalisation follow these
// links, so a damaged file is refused before anything walks them. The
// schedule of its state manager likewise: every index names an entry, and
// the list visits each entry once from head to tail.

class CWorld;

// Checks the objects of the read in progress; throws an error naming the
// file, after cutting every tree link of the read's aspects and records so
// that deleting them is safe.
void wldCheckReadWorld(CWorld *pwo);
