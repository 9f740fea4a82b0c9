// The checked walk of the chain: the records that give labels, in chain
// order, each checked for its marker as the walk comes to it.  Every label
// output, and every reader that goes over the records stored, walks the
// chain through here.
//
// The walk starts at the record after head and stops at tail; it also stops
// at the separator when only tail follows it, so the "NO BUREAU!" heading
// label appears only in front of calls without a bureau.  Each step looks
// for a stop signal first.
#pragma once

#include "labrix/chain/chain.h"

// The first record of the walk; a wrong marker ends the program with msg.
qsl* labfirst(const char* msg);
// The record after rec; a wrong marker (or a broken link) ends the program
// with msg.
qsl* labnext(const qsl* rec, const char* msg);
// True when labnext would end the program at rec: its link or the marker
// of the record after it is wrong, or a stop signal has arrived.
bool labends(const qsl* rec);
// True when rec is a record with its marker.
bool labmarked(const qsl* rec);
// True while the walk goes on at rec.
bool labgives(const qsl* rec);
