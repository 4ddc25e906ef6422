#pragma once

#include "report/visitreport.h"

#include <QImage>

// A device's archive chart as a picture: the lines over time, the value axis with its unit,
// day marks under the time axis and the legend.
QImage DrawVisitChart(const SVisitChart& chart, const QSize& size = QSize(1600, 600));
