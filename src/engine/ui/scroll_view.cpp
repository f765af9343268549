/*
 * Stacks the active children of the content downwards, sizes the content to them and hides rows
 * far from the view. A layout ends in a cull, while scrolling or a new viewport height only culls.
 * Offset and normalized position both work through the viewport's contentY.
 */
#include "engine/ui/scroll_view.h"

#include <QQuickWindow>

#include "engine/maths.h"

namespace kestrun {

float ScrollView::ScrollRange() const {
    return viewport ? std::max(0.0f, ContentHeight() - static_cast<float>(viewport->height())) : 0;
}

float ScrollView::VerticalNormalizedPosition() const {
    const float range = ScrollRange();
    return range <= 0 ? 0 : Clamp01(1 - ContentOffset() / range);
}

void ScrollView::SetVerticalNormalizedPosition(float value) {
    // With a range of 600, a value of 1 gives offset 0, 0.25 gives 450 and 0 gives 600.
    SetContentOffset((1 - Clamp01(value)) * ScrollRange());
}

float ScrollView::ContentOffset() const {
    return viewport ? viewport->property("contentY").toFloat() : 0;
}

void ScrollView::SetContentOffset(float offset) {
    if (viewport) viewport->setProperty("contentY", std::clamp(offset, 0.0f, ScrollRange()));
}

float ScrollView::ContentHeight() const {
    return content ? static_cast<float>(content->height()) : 0;
}

void ScrollView::StopMovement() {
    if (viewport) QMetaObject::invokeMethod(viewport, "cancelFlick");
}

void ScrollView::ForceLayout() {
    Layout();
}

void ScrollView::componentComplete() {
    GameObject::componentComplete();
    if (viewport) {
        // A Flickable's signals are not ours to name in C++.
        connect(viewport, SIGNAL(contentYChanged()), this, SLOT(OnScrolled()));
        connect(viewport, &QQuickItem::heightChanged, this, &ScrollView::OnScrolled);
    }
    if (content) connect(content, &QQuickItem::childrenChanged, this, &QQuickItem::polish);
}

void ScrollView::itemChange(ItemChange change, const ItemChangeData& data) {
    GameObject::itemChange(change, data);
    // Rows change their size and switch on and off without telling: lay out before every drawing. At once,
    // since that drawing is under way, and not by polishing, which would ask for a drawing after every one.
    if (change == ItemSceneChange && data.window)
        connect(data.window, &QQuickWindow::afterAnimating, this, &ScrollView::Layout, Qt::UniqueConnection);
}

void ScrollView::OnScrolled() {
    Cull();
}

void ScrollView::updatePolish() {
    Layout();
}

void ScrollView::Layout() {
    if (!content) return;
    float y = padding;
    bool first = true;
    for (QQuickItem* row : content->childItems()) {
        const auto* object = qobject_cast<GameObject*>(row);
        // Cull hides active rows through their visibility, so a GameObject is judged by IsActive
        // here; otherwise culled rows would lose their place.
        if (object ? !object->IsActive() : !row->isVisible()) continue;
        // Spacing goes between rows only: padding 10, spacing 5 and rows of 100 and 50 give y 10
        // and 115, and a content height of 175.
        if (!std::exchange(first, false)) y += spacing;
        row->setY(y);
        y += static_cast<float>(row->height());
    }
    content->setHeight(y + padding);
    Cull();
}

void ScrollView::Cull() {
    if (!content || !viewport) return;
    const float viewHeight = static_cast<float>(viewport->height());
    // One view height is kept on either side: with a height of 800 and an offset of 1000, rows
    // touching 200 to 2600 stay visible.
    const float top = ContentOffset() - viewHeight;
    const float bottom = ContentOffset() + 2 * viewHeight;
    for (QQuickItem* row : content->childItems()) {
        auto* object = qobject_cast<GameObject*>(row);
        // Plain items are left alone: Layout goes by their visibility, so hiding one would drop it
        // from the stack.
        if (!object || !object->IsActive()) continue;
        const auto rowTop = static_cast<float>(row->y());
        row->setVisible(rowTop + static_cast<float>(row->height()) >= top && rowTop <= bottom);
    }
}

}  // namespace kestrun
