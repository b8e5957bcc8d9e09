// The start-up downloads of name-table heads, name tables and bond values, as the market data model asks for them.
// Until they are built the client answers as a failed connection, and the market data model keeps its files.
#include "net/normal_clnt.h"

int TNormalClnt::DownloadNameTableHeads(int) { return -1; }
int TNormalClnt::DownloadNameTable(int) { return -1; }
int TNormalClnt::DownloadBondValues(int) { return -1; }
