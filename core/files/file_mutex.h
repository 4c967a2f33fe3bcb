#pragma once
// The file-system mutex: guards the archive list and tables, every archive
// stream operation and the file streams' shared sector buffers.

class CMutex;

CMutex &filGetMutex(void);
