#pragma once
// The "DT Import" page (tsDTImp) from its form; its commands come with the import data source.

#include "ui_QvDTImportPage.h"

#include <QWidget>

class QvDTImportPage : public QWidget {
public:
    QvDTImportPage() { ui.setupUi(this); }

    Ui::QvDTImportPage ui;
};
