#pragma once
// Takes the place of the default exception report's modal box while it lives: each report's
// text is added to texts.

#include "components/base/application.h"

#include <QStringList>

class ReportRecorder {
public:
    ReportRecorder()
    {
        TApplication::SetReportForTests([this](const QString&, const QString& text) {
            texts << text;
        });
    }
    ~ReportRecorder() { TApplication::SetReportForTests({}); }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    QStringList texts;
};
