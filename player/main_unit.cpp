/*
 * Defines the handlers' shared state once, with its start-up values.
 */
#include "player/main_unit.h"

TForm1* Form1 = nullptr;

SAMITable SAMIItems;
std::int32_t SAMIIndex = 0;
std::string SAMIBody;

char LastKey = '\0';

std::int32_t VideoHeight = 0;
std::int32_t VideoWidth = 0;
