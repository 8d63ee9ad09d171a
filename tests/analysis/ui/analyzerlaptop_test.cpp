#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include "analysis/ui/analyzer.h"
#include "analysis/ui/elemctrl.h"
#include "app/startup.h"
#include "support/windowfit.h"

namespace {

// The analysis window in English (false) and in Japanese (true); compiled
// into both programs' tests.
class AnalyzerOnALaptop : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam()) {
            ASSERT_TRUE(installTranslation(&own));
        }
    }
    void TearDown() override { QCoreApplication::removeTranslator(&own); }
    QTranslator own;
};

// Every widget of the window's contents that lies outside the viewport's
// width, or is narrower than its text, as "name: why".
QStringList outOfSight(QScrollArea *area)
{
    QStringList bad;
    QWidget *viewport = area->viewport();
    for (QWidget *w : area->widget()->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(area->widget()))
            continue;
        const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
        if (r.left() < 0 || r.right() >= viewport->width())
            bad << QString("%1: x %2 to %3 of %4").arg(w->objectName()).arg(r.left()).arg(r.right())
                       .arg(viewport->width());
        const bool hasText = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w);
        if (hasText && w->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored
            && w->width() < w->minimumSizeHint().width())
            bad << QString("%1: %2 px for %3 px of text").arg(w->objectName()).arg(w->width())
                       .arg(w->minimumSizeHint().width());
    }
    return bad;
}

TEST_P(AnalyzerOnALaptop, ElementRowsAndAnalyzeButtonsNeedNoSidewaysScrolling)
{
    Analyzer a;
    a.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    auto *area = a.findChild<QScrollArea *>("AnalyzerScroll");
    ASSERT_NE(area, nullptr);
    for (const char *elements : {"Fe", "Fe Ni Cu"}) {
        ASSERT_TRUE(a.setTargetElements(elements));
        // The window grows to the rows first; then it takes the laptop's room.
        QApplication::processEvents();
        a.resize(laptopRoom());
        QApplication::processEvents();
        ASSERT_EQ(a.size(), laptopRoom());
        ASSERT_EQ(a.elems.size(), QString(elements).split(' ').size());
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << elements;
        // Every control of the rows and every Analyze button in sight.
        const QStringList bad = outOfSight(area);
        EXPECT_TRUE(bad.isEmpty()) << elements << "\n" << bad.join("\n").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, AnalyzerOnALaptop, ::testing::Values(false, true));

} // namespace
