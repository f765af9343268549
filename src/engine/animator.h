#pragma once

#include <QQmlListProperty>

#include "engine/behaviour.h"

namespace kestrun {

/// A stretch of time. What moves during it is up to the look, which binds to `progress` (0 to 1).
class AnimationClip : public QObject {
    Q_OBJECT
    QML_ELEMENT

    OBSERVABLE(float, progress, Progress, SetProgress, 0)

public:
    FIELD(QString, name)
    FIELD(float, length, 1)
};

/// Plays one of its clips at a time, once.
class Animator : public Behaviour {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlListProperty<kestrun::AnimationClip> clips READ SceneClips)
    Q_CLASSINFO("DefaultProperty", "clips")

public:
    FIELD(float, speed, 1)
    FIELD(bool, useUnscaledTime, false)
    QList<AnimationClip*> clips;

    /// Starts the clip of that name from its beginning; a blank name means the first clip.
    void Play(const QString& clipName = {});

protected:
    void Update() override;

private:
    QQmlListProperty<AnimationClip> SceneClips() { return {this, &clips}; }

    AnimationClip* playing = nullptr;
};

}  // namespace kestrun
