// The report engine's page export under the names the work-curve code and the command line have
// always used.
#pragma once

#include "report/ReportExport.h"

using report::exportReportJpeg;
using report::exportReportPdf;
using report::ReportExportResult;
