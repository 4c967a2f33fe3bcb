#pragma once
// Pass 2: the bodies that declarations recorded, each with its frame, entry
// and return; the code ends with OP_END.

void sccCompilePendingBodies(void);
