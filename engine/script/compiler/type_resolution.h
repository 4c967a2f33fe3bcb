#pragma once
// Finishing the data types a module declares once pass 1 has seen them all.

void sccFinishModuleTypes(void);

class CDataType;
// The pointer type to the type, named after it with "*" appended.
CDataType *sccMakePointerType(CDataType *pdtTarget);
