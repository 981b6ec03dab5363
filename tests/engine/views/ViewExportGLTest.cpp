// Bitmap and vector export of a view on a real software context (Mesa llvmpipe under Xvfb).
#include "engine/views/ViewExport.h"

#include "platform/AtomicFile.h"
#include "platform/gl/OpenGLApi.h"
#include "support/OutsidePrograms.h"
#include "support/TempDir.h"
#include "tests/platform/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace cvp {
namespace {

// Draws a red quad through a view renderer on an offscreen GL context and checks what the exporter
// turns it into, as bitmaps and as PDF, PostScript, EPS and SVG pages. The fixture's draw
// procedure is the one source of the picture: it counts its runs in a shared counter and can add a
// load of small triangles. Bitmap tests read pixels straight from the returned image, while vector
// tests read the written files back from a temporary directory, partly with outside programs. The
// fixture must make the GL context before anything else, since the renderer's setup calls GL.
constexpr int kExportW = 200, kExportH = 150;

// Reads at most n bytes. The string is cut to what was really read, so a shorter file gives a
// shorter string and one that can't be opened gives an empty one.
std::string Head(const std::filesystem::path& p, std::size_t n) {
    std::ifstream in(p, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    s.resize(static_cast<std::size_t>(in.gcount()));
    return s;
}

// A top view (one unit a pixel) of a red square -20..20 x -10..10 on black.
class ViewExportGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = std::make_unique<test::GLTestContext>(kExportW, kExportH);
        ASSERT_TRUE(ctx->Valid()) << ctx->Error();
        GLint fbo = 0;
        // The renderer gets the framebuffer bound now as its default, whatever its number is. The
        // lambda holds the number by value because the local is gone when SetUp returns.
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
        renderer.DefaultFramebuffer = [fbo] { return static_cast<GLuint>(fbo); };
        cam.FViewOptions.ShowAxes = false;
        cam.Resize({0, 0, kExportW, kExportH}, kExportW, kExportH);
        cam.IsReady = true;
        TViewSettings s = cam.GetSettings();
        // Half of 150 is 75, so the view reaches from -75 to 75 upwards and, by its aspect, from
        // -100 to 100 across. The model's origin then falls at pixel (100, 75), from which the
        // tests work out their pixels.
        s.vTop = kExportH / 2.0;
        s.wiremode = false;
        cam.SetVPSettings(s, false);
        renderer.Init();
        renderer.Resize();
        renderer.ViewDrawProcedure = [this](TViewOptions& vo) {
            ++draws;
            // Drawing goes through the current interface and not the fixture's gl member, because
            // a vector export puts its own interface in place to redirect these calls.
            GLApi& g = CurrentGL();
            g.Color4f(1, 0, 0, 1);
            g.LineWidth(2 * vo.LineWidthScaleFactor);
            g.Begin(GL_QUADS);
            g.Vertex3d(-20, -10, 0);
            g.Vertex3d(20, -10, 0);
            g.Vertex3d(20, 10, 0);
            g.Vertex3d(-20, 10, 0);
            g.End();
            for (int i = 0; i < extraTriangles; ++i) {
                // Rows of 300 triangles, 0.4 apart, with the rows 0.2 apart: number 301 starts at
                // (-59.6, 20.2). Even 60000 of them end below y = 60, so they stay inside the view
                // and clear of the square, which ends at y = 10.
                const double x = -60 + (i % 300) * 0.4, y = 20 + (i / 300) * 0.2;
                g.Begin(GL_TRIANGLES);
                g.Vertex3d(x, y, 0);
                g.Vertex3d(x + 0.3, y, 0);
                g.Vertex3d(x, y + 0.15, 0);
                g.End();
            }
            return TViewInfo{};
        };
        cam.UpdateView();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the context may be
        // absent or invalid here. The renderer's GL objects have to be released while the context
        // still exists.
        if (ctx && ctx->Valid()) renderer.Release();
    }
    // Compares all four RGBA bytes exactly, so a blended or partly transparent pixel doesn't count
    // as red.
    static bool IsRed(const std::uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255; }

    // Members are destroyed in reverse order, so the context, declared first, goes last. For the
    // same reason gl and cam must stand above the renderer and exporter built from them.
    std::unique_ptr<test::GLTestContext> ctx;
    OpenGLApi gl;
    TViewCamera cam;
    TViewRenderer renderer{cam, gl};
    TViewExporter exporter{renderer, gl};
    int draws = 0;
    int extraTriangles = 0;
    test::TempDir dir;
};

TEST_F(ViewExportGLTest, BitmapOfTheViewAtTwiceItsWidthWithATransparentBackground) {
    // A copy taken before the export, to show further down that the projection was put back.
    const TMatrix4x4D proj = cam.FProjMatrix;
    const TViewBitmap img = exporter.MakeBitmapImage(400, false, true, {}, {}, true, false);
    ASSERT_EQ(img.Width, 400);
    ASSERT_EQ(img.Height, 300);
    EXPECT_TRUE(IsRed(img.Pixel(200, 150)));
    // At scale 2 the square covers 40 pixels to either side of the centre (200, 150) and 20 above
    // and below, so (235, 165) is still 5 pixels inside both edges.
    EXPECT_TRUE(IsRed(img.Pixel(200 + 35, 150 + 15)));
    // A black background comes out white and fully transparent.
    const std::uint8_t* corner = img.Pixel(5, 5);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[3], 0);
    // The view is left as it was.
    EXPECT_EQ(cam.FProjMatrix, proj);
    EXPECT_FALSE(cam.FViewOptions.ImageMode);
    EXPECT_EQ(cam.FViewport, (TViewport{0, 0, kExportW, kExportH}));
}

TEST_F(ViewExportGLTest, TiledBitmapEqualsTheOneDrawnAtOnce) {
    // The reference image has to be made before TileSize is lowered.
    const TViewBitmap whole = exporter.MakeBitmapImage(250, false, false, {}, {}, false, false);
    exporter.TileSize = 100;  // three columns (the last one 50 wide) and two rows
    draws = 0;
    const TViewBitmap tiled = exporter.MakeBitmapImage(250, false, false, {}, {}, false, false);
    // The draw procedure runs once for each tile: three columns times two rows.
    EXPECT_EQ(draws, 6);
    ASSERT_EQ(tiled.Width, whole.Width);
    ASSERT_EQ(tiled.Height, whole.Height);
    int differ = 0;
    // Each differing byte adds one. The size checks above guarantee that both pixel arrays can be
    // walked with the same index.
    for (std::size_t i = 0; i < whole.Pixels.size(); ++i) differ += whole.Pixels[i] != tiled.Pixels[i];
    EXPECT_EQ(differ, 0);
    // The scale is 250 / 200 = 1.25, so the square spans columns 100 to 150. Column 149 is just
    // inside its right edge, in the second tile column.
    EXPECT_TRUE(IsRed(tiled.Pixel(125 + 24, 94)));
    EXPECT_EQ(tiled.Pixel(240, 10)[0], 255);  // white background, opaque
    EXPECT_EQ(tiled.Pixel(240, 10)[3], 255);
}

TEST_F(ViewExportGLTest, FenceWindowFillsTheImageInBothProjections) {
    // The fence has exactly the outline of the square, so a correct export is red all over, and
    // any shift or wrong scale lets the background in at a corner.
    TFence f;
    f.Active = true;
    f.LeftBottom = {-20, -10, 0};
    f.RightTop = {20, 10, 0};
    f.LeftTop = {-20, 10, 0};
    f.RightBottom = {20, -10, 0};
    f.Width = 40;
    f.Height = 20;
    for (bool persp : {false, true}) {
        SCOPED_TRACE(persp ? "perspective" : "parallel");
        cam.SetPerspective(persp);
        const TViewBitmap img = exporter.MakeBitmapImage(80, true, false, f, {}, false, false);
        ASSERT_EQ(img.Width, 80);
        ASSERT_EQ(img.Height, 40);
        // Points near three corners and one at the centre, kept 2 pixels off the border so that
        // rounding at the very edge can't decide the result.
        for (const auto& [x, y] : {std::pair{2, 2}, std::pair{77, 37}, std::pair{40, 20}, std::pair{2, 37}})
            EXPECT_TRUE(IsRed(img.Pixel(x, y))) << x << ", " << y;
    }
}

TEST_F(ViewExportGLTest, BitmapsBeyondTheMemoryBoundOrOfNoSizeAreRefused) {
    EXPECT_TRUE(exporter.MakeBitmapImage(0, false, false, {}, {}, false, false).Empty());
    // At the view's aspect this would be 40000 x 30000 pixels, or 4.8 GB at four bytes a pixel.
    EXPECT_TRUE(exporter.MakeBitmapImage(40000, false, false, {}, {}, false, false).Empty());
    TFence flat;
    // With no width the fence has no usable aspect from which to get an image height.
    flat.Width = 0;
    EXPECT_TRUE(exporter.MakeBitmapImage(100, true, false, flat, {}, false, false).Empty());
    // The refusals come before any drawing, so no render pass is spent on them.
    EXPECT_EQ(draws, 0);
}

TEST_F(ViewExportGLTest, VectorPagesInPdfAndEps) {
    struct Row {
        std::uint16_t format;
        const char* file;
        const char* header;
        const char* red;  // how the page paints the red square (none to look for in compressed PDF)
    };
    for (const Row& r : {Row{gfPDF, "view.pdf", "%PDF-", ""}, Row{gfEPS, "view.eps", "%!PS-Adobe-3.0 EPSF", "1 0 0 C"},
                         Row{gfSVG, "view.svg", "<?xml", "#ff0000"}}) {
        SCOPED_TRACE(r.file);
        const auto path = dir.Path() / r.file;
        // a file of the user's that has the name of a temporary written beside the file of old
        test::WriteFileText(path.string() + ".part", "the user's");
        ASSERT_TRUE(exporter.CreateGriphicsFile("view", "CvP", path.string(), r.format, {}, {0, 0, kExportW, kExportH},
                                                {0, 0, kExportW, kExportH}, 1, false, true, true));
        EXPECT_EQ(Head(path, std::string(r.header).size()), r.header);
        EXPECT_GT(std::filesystem::file_size(path), 300u);
        // The neighbouring file keeps its text, so the export neither writes to that name nor
        // removes it.
        EXPECT_EQ(test::ReadFileText(path.string() + ".part"), "the user's");
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_FALSE(IsMarkedTemporaryOf(path, e.path().filename().string())) << e.path();
        // A page this small fits the feedback buffer at the first try; the test of the large page
        // covers the retry.
        EXPECT_EQ(exporter.LastPageAttempts(), 1);
        if (*r.red) {
            EXPECT_NE(Head(path, 1 << 20).find(r.red), std::string::npos);
        }
    }
    // The export's redirecting interface is gone afterwards: no interface is left current.
    EXPECT_EQ(SetCurrentGL(nullptr), nullptr);
}

// The title and the producer reach each format's header as that format's text: the PDF's info
// dictionary stays sound and reads back (qpdf, pdfinfo), the SVG is XML whose title is the text
// (xmllint), and PostScript runs clean in Ghostscript with nothing of the title run as code.
TEST_F(ViewExportGLTest, TitlesAreWrittenAsEachFormatsText) {
    // Parentheses and backslashes delimit and escape PDF strings, ampersands, angle brackets and
    // quotes are markup in XML, and the Cyrillic letters are outside ASCII.
    const std::string titles[] = {"план (1).pdf", "a) b\\ (c", "Разрез А-А & <план> \"1\" 'x'", "plain.pdf"};
    auto run = [](const std::vector<std::string>& args, std::string& out) { return test::RunProgram(args, out); };
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        std::string out;
        const auto pdf = dir.Path() / "t.pdf";
        ASSERT_TRUE(exporter.CreateGriphicsFile(title, "CvP (тест)", pdf.string(), gfPDF, {},
                                                {0, 0, kExportW, kExportH}, {0, 0, kExportW, kExportH}, 1, false, false,
                                                false));
        EXPECT_EQ(run({"qpdf", "--check", pdf.string()}, out), 0) << out;
        // This one is fatal where the check above isn't, because the next lines search the
        // program's output.
        ASSERT_EQ(run({"pdfinfo", "-enc", "UTF-8", pdf.string()}, out), 0) << out;
        EXPECT_NE(out.find("Title:           " + title + "\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Producer:        CvP (тест)\n"), std::string::npos) << out;

        const auto svg = dir.Path() / "t.svg";
        ASSERT_TRUE(exporter.CreateGriphicsFile(title, "CvP & co", svg.string(), gfSVG, {}, {0, 0, kExportW, kExportH},
                                                {0, 0, kExportW, kExportH}, 1, false, false, false));
        ASSERT_EQ(run({"xmllint", "--noout", svg.string()}, out), 0) << out;
        // SVG elements are in a namespace, which a plain element name in XPath wouldn't match,
        // hence local-name(). The string() call gives the text with its entities resolved, so it
        // can be compared with the raw title.
        ASSERT_EQ(
            run({"xmllint", "--xpath", "string(/*[local-name()='svg']/*[local-name()='title'])", svg.string()}, out),
            0);
        EXPECT_EQ(out, title + "\n");
    }
    // A line break in a name would end the header's comment and start PostScript code.
    for (const std::uint16_t format : {std::uint16_t(gfPS), std::uint16_t(gfEPS)}) {
        // The middle line is valid PostScript that would print INJECTED if it ended up outside the
        // comment. The producer below carries a line break of its own, followed by an operator.
        const std::string title = "a\n(INJECTED) print flush\n(план) b";
        const auto ps = dir.Path() / (format == gfPS ? "t.ps" : "t.eps");
        ASSERT_TRUE(exporter.CreateGriphicsFile(title, "CvP\nquit", ps.string(), format, {}, {0, 0, kExportW, kExportH},
                                                {0, 0, kExportW, kExportH}, 1, false, false, false));
        std::string out;
        EXPECT_EQ(run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", ps.string()}, out), 0)
            << out;
        EXPECT_EQ(out.find("INJECTED"), std::string::npos) << out;
        const std::string head = Head(ps, 4096);
        const std::size_t at = head.find("%%Title: ");
        ASSERT_NE(at, std::string::npos);
        // Takes the first line break after the title's start and expects the next header comment
        // right behind it. A title spread over several lines would put other text there.
        EXPECT_EQ(head.compare(head.find('\n', at) + 1, 10, "%%Creator:"), 0) << "the title is one line:\n" << head;
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and
        // pass the comparison.
        EXPECT_TRUE(std::all_of(head.begin(), head.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            << "the header is 7-bit";
    }
}

// The x range of the red square's polygons on an SVG page, and the page's width.
struct TSvgRed {
    // The limits start inverted, so the first point read sets both of them.
    double minX = 1e9, maxX = -1e9;
    int polygons = 0;
    double width = 0;
};
// Finds each mention of the colour, steps back to the opening bracket of its element and forward
// to the closing one, and collects the x values of the points attribute in between.
TSvgRed RedOnSvgPage(const std::string& svg) {
    TSvgRed r;
    const std::size_t w = svg.find("width=\"");
    // Skips the 7 characters of the attribute's name and opening quote; atof stops at the first
    // character that isn't part of the number, such as a unit.
    if (w != std::string::npos) r.width = std::atof(svg.c_str() + w + 7);
    for (std::size_t at = svg.find("#ff0000"); at != std::string::npos; at = svg.find("#ff0000", at + 1)) {
        const std::size_t start = svg.rfind('<', at), end = svg.find('>', at);
        const std::size_t pts = svg.find("points=\"", start);
        // A points attribute found past the closing bracket belongs to a later element, so this
        // mention of the colour is passed over.
        if (pts == std::string::npos || pts > end) continue;
        ++r.polygons;
        std::istringstream in(svg.substr(pts + 8, svg.find('"', pts + 8) - pts - 8));
        double x = 0, y = 0;
        char comma = 0;
        // Reads pairs such as "80,65 120,65", which give x values 80 and 120. The y value is read
        // only to get to the next pair.
        while (in >> x >> comma >> y) {
            r.minX = std::min(r.minX, x);
            r.maxX = std::max(r.maxX, x);
        }
    }
    return r;
}

// A page smaller than the view holds only the overlap, shifted so that the view's pixels keep
// their place relative to the page's corner.
TEST_F(ViewExportGLTest, VectorPageSmallerThanTheViewHoldsOnlyTheOverlap) {
    // The square spans pixels kExportW/2 - 20 .. kExportW/2 + 20.
    struct Row {
        const char* name;
        TPixelRect drect;
        double minX, maxX;
    };
    // The square covers columns 80 to 120. A page of columns 0 to 100 keeps 80 to 100, and one
    // that starts at column 100 shows the rest as 0 to 20.
    const Row rows[] = {{"whole view", {0, 0, kExportW, kExportH}, kExportW / 2.0 - 20, kExportW / 2.0 + 20},
                        {"left half", {0, 0, kExportW / 2, kExportH}, kExportW / 2.0 - 20, kExportW / 2.0},
                        {"right half", {kExportW / 2, 0, kExportW, kExportH}, 0, 20}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto path = dir.Path() / "page.svg";
        ASSERT_TRUE(exporter.CreateGriphicsFile("view", "CvP", path.string(), gfSVG, {}, r.drect,
                                                {0, 0, kExportW, kExportH}, 1, false, false, false));
        const TSvgRed red = RedOnSvgPage(Head(path, 1 << 20));
        // Without a polygon the limits would still hold their starting values, and the comparisons
        // below would mean nothing.
        ASSERT_GT(red.polygons, 0);
        EXPECT_NEAR(red.width, r.drect.Right - r.drect.Left, 1);
        EXPECT_NEAR(red.minX, r.minX, 1);
        EXPECT_NEAR(red.maxX, r.maxX, 1);
    }
    // A page beside the view holds nothing of it.
    EXPECT_FALSE(exporter.CreateGriphicsFile("view", "CvP", (dir.Path() / "none.svg").string(), gfSVG, {},
                                             {kExportW, 0, 2 * kExportW, kExportH}, {0, 0, kExportW, kExportH}, 1,
                                             false, false, false));
}

TEST_F(ViewExportGLTest, LargeVectorPageGrowsTheFeedbackBuffer) {
    extraTriangles = 60000;
    const auto path = dir.Path() / "big.eps";
    ASSERT_TRUE(exporter.CreateGriphicsFile("view", "CvP", path.string(), gfEPS, {}, {0, 0, kExportW, kExportH},
                                            {0, 0, kExportW, kExportH}, 1, false, false, false));
    // At least one pass ran out of buffer and the page was drawn again.
    EXPECT_GE(exporter.LastPageAttempts(), 2);
    EXPECT_EQ(Head(path, 4), "%!PS");
    // Counts on no fewer than 20 bytes for each extra triangle, 1.2 MB in all, so a page cut short
    // by a full buffer would fail here.
    EXPECT_GT(std::filesystem::file_size(path), 60000u * 20);
}

TEST_F(ViewExportGLTest, UnknownVectorFormatWritesNothing) {
    const auto path = dir.Path() / "view.tex";
    EXPECT_FALSE(exporter.CreateGriphicsFile("view", "CvP", path.string(), 2, {}, {0, 0, kExportW, kExportH},
                                             {0, 0, kExportW, kExportH}, 1, false, false, false));
    // A refused format must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace cvp
