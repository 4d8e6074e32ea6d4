// R(eport): asks whose time, over which dates and where to, then prints the report.
#pragma once

void ReportCommand();
