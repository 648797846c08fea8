// Texts, areas and pictures: the marked piece of a label, the wheel a label
// swallows, an area's fade, picture show modes and the animated picture.
#include "toolkit/controls/tests/ControlsTest.h"

namespace VellumUI::Testing {
namespace {

using StaticTest = ControlsTest;

// Each case sets a new mark over "abcabc" and checks the three pieces. With "bc" from 0 the first
// hit is at index 1, so before is "a" and after is "abc". From 2 the search skips that hit and
// finds index 4, so before is "abca". A start at or past the end (6, 40), a miss, another case or
// an empty mark leaves the whole text in before.
TEST_F(StaticTest, MarkIsTheFirstOccurrenceFromTheStartIndex) {
    auto* text = Make<MText>(L"MText", 80, {10, 10, 300, 40}, L"abcabc");
    struct Case {
        std::wstring mark;
        int start;
        std::wstring before, marked, after;
    };
    const std::vector<Case> cases = {
        {L"bc", 0, L"a", L"bc", L"abc"}, {L"bc", 2, L"abca", L"bc", L""},
        {L"bc", 6, L"abcabc", L"", L""}, {L"bc", 40, L"abcabc", L"", L""},
        {L"zz", 0, L"abcabc", L"", L""}, {L"BC", 0, L"abcabc", L"", L""}, // case-sensitive
        {L"", 0, L"abcabc", L"", L""},
    };
    for (const auto& c : cases) {
        text->SetMarkText(c.mark, MText::kDefaultMarkColour, c.start);
        const MText::MarkSplit split = text->SplitMark();
        EXPECT_EQ(split.before, c.before);
        EXPECT_EQ(split.mark, c.marked);
        EXPECT_EQ(split.after, c.after);
    }
}

// Counts pixels over the label's whole rect. The marked "WWWW" should give many mark-colour
// pixels, and the unmarked "ab" and "cd" at least a few white ones.
TEST_F(StaticTest, MarkedPieceIsDrawnInTheMarkColour) {
    auto* text = Make<MText>(L"MText", 80, {10, 10, 300, 40}, L"ab WWWW cd");
    text->SetMarkText(L"WWWW", 0xFF00FF00, 0);
    Frame();
    int green = 0, white = 0;
    for (int x = 10; x < 300; ++x) {
        for (int y = 10; y < 40; ++y) {
            const std::uint32_t p = headless->PixelAt(hwnd, x, y);
            green += p == 0xFF00FF00;
            white += p == 0xFFFFFFFF;
        }
    }
    EXPECT_GT(green, 20);
    EXPECT_GE(white, 4);
}

// The label sits inside the block, so a wheel over it must not reach the block's scroll counter. A
// wheel over the block's empty part below the label counts exactly one scroll.
TEST_F(StaticTest, TextSwallowsTheWheel) {
    TestBlock* block = AddBlock(1, {10, 10, 300, 200});
    auto label = std::make_unique<MText>();
    label->SetParent(block);
    label->SetControlRect({20, 20, 200, 50});
    label->InitControl(&dialog->GetManager());
    block->AddChild(kControlList, std::move(label));
    // The pointer is moved to the wheel's point first so the hover target matches where the wheel
    // lands.
    Move(50, 30);
    headless->Wheel(hwnd, 120, 50, 30);
    Pump();
    EXPECT_EQ(block->scrolls, 0);
    Move(50, 150);
    headless->Wheel(hwnd, 120, 50, 150);
    Pump();
    EXPECT_EQ(block->scrolls, 1);
}

TEST_F(StaticTest, AreaFadesFromItsStartToItsEndTransparency) {
    auto* area = Make<CArea>(L"CArea", 81, {10, 10, 110, 110});
    // The colour is given as 0x0000FF but reads back as 0xFF0000, so the channel order is swapped
    // between the call and the pixel.
    area->SetTransparent(0, 100, 0x0000FF); // red
    Frame();
    const std::uint32_t top = headless->PixelAt(hwnd, 50, 10);
    const std::uint32_t bottom = headless->PixelAt(hwnd, 50, 109);
    const std::uint32_t middle = headless->PixelAt(hwnd, 50, 60);
    EXPECT_EQ(top & 0xFFFFFF, 0xFF0000u);          // opaque red
    // A red channel of about 9 is what the background shows through at the fully transparent
    // bottom row.
    EXPECT_NEAR(int((bottom >> 16) & 0xFF), 9, 4); // the background shows
    // Halfway down, the fade should give about the mean of opaque red and the background: (255 +
    // 9) / 2 = 132, within 12.
    EXPECT_NEAR(int((middle >> 16) & 0xFF), (255 + 9) / 2, 12);
    // Solid with a frame.
    area->SetTransparent(0, 0, 0x00FF00);
    area->SetFrame(true, 0xFFFF0000);
    Frame();
    // x = 10 is the area's left edge, where the frame is drawn, while (50, 50) is inside, showing
    // the fill.
    EXPECT_EQ(headless->PixelAt(hwnd, 10, 50) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(headless->PixelAt(hwnd, 50, 50) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(StaticTest, TranslucentAreaRepaintedInPartsKeepsItsPixels) {
    // A part of a translucent area drawn again (a button over it changing,
    // say) must not blend the area over what it drew before, in or out of
    // the repainted part.
    const Rect r{10, 10, 110, 110};
    auto* area = Make<CArea>(L"CArea", 81, r);
    area->SetTransparent(30, 70, 0x0000FF);
    Frame();
    // The whole picture, not only the parts the window was last shown.
    auto pixels = [&] {
        std::vector<std::uint32_t> out;
        cairo_surface_t* picture = dialog->GetManager().GetPicture();
        // The sample reaches 2 pixels past each side of the area, so blending that spills outside
        // it is caught too.
        for (int y = r.top - 2; y < r.bottom + 2; ++y) {
            for (int x = r.left - 2; x < r.right + 2; ++x) {
                out.push_back(ImagePixel(picture, x, y));
            }
        }
        return out;
    };
    const std::vector<std::uint32_t> first = pixels();
    // One part lies inside the area, one crosses its left edge and one its bottom edge. Each is
    // repainted three times, so any blending over earlier output would build up and change the
    // pixels.
    for (const Rect& part : {Rect{40, 40, 60, 60}, Rect{0, 0, 30, 200}, Rect{10, 100, 200, 120}}) {
        for (int i = 0; i < 3; ++i) {
            dialog->GetManager().InvalidateRect(part, false);
            Frame();
        }
        EXPECT_EQ(pixels(), first) << part.left << "," << part.top;
    }
}

TEST_F(StaticTest, PictureShowModes) {
    ImagePtr skin = Skin(L"btn_checkbox.png"); // 160 × 20, 8 frames of 20
    ASSERT_TRUE(skin);
    const Rect r{10, 10, 110, 70};
    auto* picture = Make<MPicture>(L"MPicture", 82, r);
    ASSERT_TRUE(picture->SetImage(L"btn_checkbox.png", 8));
    EXPECT_EQ(picture->GetFrameWidth(), 20);
    // In the 100 × 60 rect a centred 20 × 20 frame sits at (10 + 40, 10 + 20), since (100 − 20) /
    // 2 = 40 and (60 − 20) / 2 = 20.
    picture->SetAlignment(1, 4);
    Frame();
    // Natural size, centred.
    EXPECT_TRUE(ShowsFrame(skin.get(), 0, 20, 20, {10 + 40, 10 + 20}));
    // SetShowMode returns 0 when mode and argument are unchanged and 1 when either changes, as the
    // FRAME calls with 4, 4 and 6 show.
    EXPECT_EQ(picture->SetShowMode(SHOW_MODE_NORMAL), 0);
    EXPECT_EQ(picture->SetShowMode(SHOW_MODE_TILE), 1);
    Frame();
    EXPECT_TRUE(ShowsFrame(skin.get(), 0, 20, 20, {10, 10}));
    // (90, 50) is the tile in column 4, row 2 (10 + 4·20, 10 + 2·20): the last whole tile in the
    // 100 × 60 rect.
    EXPECT_TRUE(ShowsFrame(skin.get(), 0, 20, 20, {90, 50}));
    EXPECT_EQ(picture->SetShowMode(SHOW_MODE_FRAME, 4), 1);
    EXPECT_EQ(picture->SetShowMode(SHOW_MODE_FRAME, 4), 0);
    EXPECT_EQ(picture->SetShowMode(SHOW_MODE_FRAME, 6), 1);
    // A failed load leaves the picture empty.
    EXPECT_FALSE(picture->SetImage(L"missing.png", 1));
    EXPECT_EQ(picture->GetImage(), nullptr);
}

TEST_F(StaticTest, AnimatedPictureStepsEveryFifthTick) {
    auto* gif = Make<CGifPicture>(L"CGifPicture", 83, {10, 10, 110, 110});
    ASSERT_TRUE(gif->SetImage(L"loading/loading.gif", 4));
    const int frames = gif->GetAnimationFrames();
    ASSERT_GT(frames, 1);
    // A timer tick before the animation runs leaves it on frame 0.
    gif->OnControlTimer();
    EXPECT_EQ(gif->GetCurrentFrame(), 0); // not running
    ASSERT_EQ(gif->SetRunState(true, 0), 1);
    // The loop runs one full cycle plus one more frame, so the frame index wraps from the last
    // frame back to 0.
    for (int tick = 1; tick <= CGifPicture::kTicksPerFrame * (frames + 1); ++tick) {
        gif->OnControlTimer();
        EXPECT_EQ(gif->GetCurrentFrame(), (tick / CGifPicture::kTicksPerFrame) % frames);
    }
    // A still image never animates.
    auto* still = Make<CGifPicture>(L"CGifPicture", 84, {120, 10, 220, 110});
    ASSERT_TRUE(still->SetImage(L"btn_apply.png", 4));
    // An image with a single frame refuses to start, so the call returns 0.
    EXPECT_EQ(still->SetRunState(true, 0), 0);
    // Mouse activation starts and stops at frame 0.
    auto* hover = Make<CGifPicture>(L"CGifPicture", 85, {230, 10, 330, 110});
    ASSERT_TRUE(hover->SetImage(L"loading/loading.gif", 4));
    hover->SetMouseMoveActive(true);
    Move(250, 50);
    EXPECT_TRUE(hover->IsRunning());
    // (390, 290) is outside the hover picture, so leaving it stops the animation and puts it back
    // on frame 0.
    Move(390, 290);
    EXPECT_FALSE(hover->IsRunning());
    EXPECT_EQ(hover->GetCurrentFrame(), 0);
}

TEST_F(StaticTest, ImageListKeepsItsEntriesInOrder) {
    MImageList list;
    const std::wstring a = Manager::GetSkinPath(L"btn_apply.png");
    const std::wstring b = Manager::GetSkinPath(L"btn_checkbox.png");
    EXPECT_EQ(list.AddImage(L"", 1, 1), -1);
    // The list is empty, so the only index InsertImage accepts is -1.
    EXPECT_EQ(list.InsertImage(0, a, 1, 4), -1); // outside -1 … count-1
    EXPECT_EQ(list.AddImage(a, 1, 4), 0);
    // Inserting at 0 pushes the first entry to index 1. The entry added with 1 is still found by
    // ID 1 at that new index.
    EXPECT_EQ(list.InsertImage(0, b, 2, 8), 0);
    EXPECT_EQ(list.GetImageCount(), 2);
    EXPECT_EQ(list.GetImagePathByID(1), a);
    EXPECT_EQ(list.GetImagePath(0), b);
    // The 160-pixel-wide picture in 8 frames gives 160 / 8 = 20 per frame.
    EXPECT_EQ(list.GetItemImageData(0)->frameWidth, 20);
    EXPECT_FALSE(list.GetItemImageData(5).has_value());
    list.DelAllImages();
    EXPECT_EQ(list.GetImageCount(), 0);
}

} // namespace
} // namespace VellumUI::Testing
