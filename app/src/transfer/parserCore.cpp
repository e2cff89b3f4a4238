#include "parserCore.h"

// Out of line so the table of virtual functions lives in one object file.
ParserCore::~ParserCore() = default;
