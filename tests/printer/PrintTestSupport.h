// Shared by the printer tests: a Qt application for the print dialog, a private
// print folder, and rasterising PDF pages for measuring what was printed.
#pragma once

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

#include "platform/printer/Printer.h"

// Every test starts with the PDF folder pointing at a fresh temporary folder and
// the default printer as the test chose it; the real state is restored afterwards.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string PrintDir() const { return m_dir.path().toStdString(); }
    // PDF files in the print folder.
    std::vector<std::string> PdfFiles() const;

private:
    QTemporaryDir m_dir;
};

int PdfPageCount(const std::string& pdf);
// Page `page` (from 1) rendered at `dpi` by poppler, or a null image. A crop
// rectangle in pixels at that resolution renders only that part (coordinates in
// the result stay relative to the crop's corner).
QImage RasterisePdfPage(const std::string& pdf, int page, int dpi, const QRect& crop = {});

// Extent of the pixels darker than `threshold` (by red channel) in row y or column x;
// {-1, -1} when none.
std::pair<int, int> DarkSpanInRow(const QImage& image, int y, int threshold = 128);
std::pair<int, int> DarkSpanInColumn(const QImage& image, int x, int threshold = 128);
