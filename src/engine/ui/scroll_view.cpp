#include "engine/ui/scroll_view.h"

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
    if (content) content->ensurePolished();
    if (viewport) viewport->ensurePolished();
}

}  // namespace kestrun
