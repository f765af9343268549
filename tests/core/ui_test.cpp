#include "core/ui/chat_language_list_item_ui.h"
#include "core/ui/dong_popup_khi_click_nen_toi_ui.h"
#include "core/ui/prefab_vumbo_random_image.h"
#include "core/ui/toast_manager.h"
#include "game_test.h"

namespace kestrun {
namespace {

using Toasts = GameTest;

TEST_F(Toasts, RiseAndFadeSideBySideInRealTime) {
    LoadScene("Toasts {}");
    app.time.scale = 0;
    for (const char* message : {"one", "two", "three"}) ToastManager::Show(message);
    const auto labels = app.scenes.FindAll<Label>();
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[2]->Text(), "three");

    RunFor(1);
    for (Label* label : labels) {
        EXPECT_NEAR(label->Parent()->opacity(), 0.5, 0.02);
        EXPECT_NEAR(label->Parent()->AnchoredPosition().y(), 30, 1);
    }
    EXPECT_NEAR(RunUntil([this] { return !app.scenes.Find<Label>(); }).value(), 1, 0.04);
}

TEST_F(Toasts, EachSceneHasOneSpawnerOrAWarning) {
    LoadScene("Toasts { name: 'First' } Toasts { name: 'Second' }");
    ManagerThongBao::Show("ends with its scene");
    Step();
    EXPECT_EQ(ManagerThongBao::Instance(), &Named<ManagerThongBao>("First"));
    EXPECT_FALSE(app.scenes.FindByName("Second"));

    LoadScene("");
    ToastManager::Show("lost");
    EXPECT_EQ(TakeWarnings("ManagerThongBao is missing in the scene."), 1);

    LoadScene("ManagerThongBao {}");
    EXPECT_TRUE(ManagerThongBao::TryShow("refused"));
    EXPECT_EQ(TakeWarnings("ManagerThongBao needs Toast Item Prefab and Toast Container."), 1);
}

TEST_F(Toasts, NeedNoLabelAndNoDuration) {
    LoadScene(
        "Item { id: root } ManagerThongBao { duration: 0; toastContainer: root;"
        "  toastItemPrefab: Component { GameObject { name: 'Toast'; active: false } } }");
    ToastManager::Show("unseen");
    Step();
    EXPECT_FALSE(app.scenes.FindByName("Toast"));
}

using LanguageRow = GameTest;

TEST_F(LanguageRow, BindsByNameDepthFirstAndReportsItsKey) {
    LoadScene(R"(
        GameObject { name: 'Row'; width: 400; height: 100
            ChatLanguageListItemUI {}
            Label { name: 'Other'; GameObject { GameObject { name: 'Focus' } } }
            GameObject { name: 'ImageText'; Label { name: 'Caption' } }
            GameObject { name: 'Focus'; GameObject { name: 'InLaterFocus' } }
            GameObject { name: 'Check' }
        })");
    auto& row = Named<ChatLanguageListItemUI>("Row");
    QStringList tapped;
    const Callback<QString> note(&row, [&](const QString& key) { tapped << key; });

    row.Configure("vi", "Tiếng Việt", false, note);
    EXPECT_EQ(Named<Label>("Caption").Text(), "Tiếng Việt");
    EXPECT_FALSE(Named("Focus").IsActive() || Named("Check").IsActive());
    EXPECT_TRUE(Named("InLaterFocus").IsActiveInHierarchy());
    row.SetSelected(true);
    EXPECT_TRUE(Named("Focus").IsActive() && Named("Check").IsActive());
    Tap("Row");

    row.Configure(" ", "Blank", false, note);
    EXPECT_FALSE(row.Object().IsActive());
    row.Object().SetActive(true);
    Tap("Row");
    EXPECT_THAT(tapped, testing::ElementsAre("vi"));
}

TEST_F(LanguageRow, PrefersItsOwnReferenceAndFallsBackToAnyLabel) {
    LoadScene(R"(
        GameObject { name: 'Set'; ChatLanguageListItemUI { labelText: own }
            Label { name: 'ImageText' } Label { id: own; name: 'Own' } }
        Label { name: 'Bare'; ChatLanguageListItemUI {} })");
    Named<ChatLanguageListItemUI>("Set").Configure("de", "Deutsch", true, {});
    Named<ChatLanguageListItemUI>("Bare").Configure("fr", "Français", true, {});
    EXPECT_EQ(Named<Label>("Own").Text() + Named<Label>("Bare").Text(), "DeutschFrançais");
}

using PopupCloser = GameTest;

TEST_F(PopupCloser, ClosesOnTapsOutsideItsExclusions) {
    LoadScene(R"(
        GameObject { name: 'Dim'; anchors.fill: parent
            DongPopupKhiClickNenToiUI { popupCanDong: popup; danhSachVungLoaiTru: [tab] } }
        GameObject { id: popup; name: 'Popup' }
        GameObject { id: tab; name: 'Tab'; width: 100; height: 100 }
        GameObject { name: 'Middle'; anchors.centerIn: parent; width: 100; height: 100 })");
    auto& closer = Named<DongPopupKhiClickNenToiUI>("Dim");
    int closings = 0;
    QObject::connect(&closer, &DongPopupKhiClickNenToiUI::SuKienKhiDongPopup, [&] { ++closings; });

    closer.ThemVungLoaiTru(&Named("Middle"));
    closer.ThemVungLoaiTru(&Named("Middle"));
    closer.ThemVungLoaiTru(nullptr);
    Tap("Tab");
    Tap("Dim");
    EXPECT_EQ(closings, 0);

    closer.XoaVungLoaiTru(&Named("Middle"));
    app.scenes.Destroy(&Named("Tab"));
    Step();
    Tap("Dim");
    EXPECT_FALSE(Named("Popup").IsActive());
    EXPECT_TRUE(closer.DanhSachVungLoaiTru.isEmpty());
    Tap("Dim");
    EXPECT_EQ(closings, 1) << "a hidden popup is not closed again";

    closer.ChiDongKhiDangActive = false;
    Tap("Dim");
    EXPECT_EQ(closings, 2);

    closer.PopupCanDong = nullptr;
    Tap("Dim");
    EXPECT_FALSE(Named("Dim").IsActive());
}

using RandomImage = GameTest;

TEST_F(RandomImage, NeverPicksAPictureWithoutWeight) {
    PrefabVumboRandomImage picker;
    picker.image1 = "a", picker.image3 = "c", picker.image4 = "d";
    const struct {
        QVector4D weights;
        float draw;
        QString picked;
    } cases[] = {{{1, 9, 1, 2}, 0.24f, "a"}, {{1, 9, 1, 2}, 0.25f, "c"}, {{1, 9, 1, 2}, 0.5f, "d"},
                 {{1, 1, 1, 1}, 1, "d"},     {{1, 1, 1, 0}, 1, "c"},     {{-5, 1, 1, 1}, 0, "c"},
                 {{0, 1, 0, -1}, 0.5f, ""}};
    for (const auto& [weights, draw, picked] : cases) {
        picker.appearanceWeights = weights;
        EXPECT_EQ(picker.PickWeightedSprite(draw), picked) << draw;
    }
}

TEST_F(RandomImage, PicksAgainEachTimeItIsShown) {
    LoadScene(
        "Picture { name: 'Some'; PrefabVumboRandomImage { image1: 'a'; image2: 'b' } }"
        "Picture { name: 'None'; sprite: 'kept'; PrefabVumboRandomImage {} }");
    QSet<QString> shown;
    for (int i = 0; i < 20; ++i) {
        Named("Some").SetActive(false);
        Named("Some").SetActive(true);
        shown << Named<Picture>("Some").GetSprite();
    }
    EXPECT_EQ(shown, (QSet<QString>{"a", "b"}));
    EXPECT_EQ(Named<Picture>("None").GetSprite(), "kept");
}

}  // namespace
}  // namespace kestrun
