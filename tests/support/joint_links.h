#pragma once
// Links a joint into its bodies' joint lists, as whatever builds mechanisms
// will: the joint goes to the front of each list, and a joint whose two
// bodies are one is linked once, through its source link.

class CBody;
class CJoint;

void tstLinkJoint(CJoint *pjo, CBody *pboSrc, CBody *pboDst);
