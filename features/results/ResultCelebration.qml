import QtQuick
import QtQuick.Particles
import Tuvek

// One burst of coloured paper from the top centre, in every direction, for 1800 ms: 24 pieces per
// emission at an emission frequency of 0.05 per frame, blast force 12 to 22, gravity 0.22 and drag 0.05
// (per 60 Hz frame), pieces from 20 x 10 to 30 x 15. Plays once per page, after the first frame, and only
// when `active`; it takes no input. Pieces are items (ItemParticle), so the software renderer draws them
// as well as the GPU does. `freezeAfterMs` (>= 0) stops time there, for still pictures.
Item {
    id: burstLayer

    property ResultsBackend backend
    property bool active: false
    property int freezeAfterMs: -1
    // Pieces emitted so far.
    property int emitted: 0
    readonly property bool playing: burst.running

    readonly property real frameRate: 60
    readonly property var colours: ["#1E3A8A", "#10B981", "#F59E0B", "#3B5BA5", "#FFFFFF"]

    enabled: false // never takes input

    function play() {
        if (!active || !backend || !backend.takeCelebration())
            return
        burst.start()
        if (freezeAfterMs >= 0)
            freeze.start()
    }

    Component.onCompleted: Qt.callLater(play)

    ParticleSystem {
        id: system
        anchors.fill: parent
    }

    Emitter {
        id: emitter
        system: system
        x: burstLayer.width / 2
        y: 0
        width: 1
        height: 1
        enabled: false
        // 24 pieces at a chance of 0.05 per frame.
        emitRate: 24 * 0.05 * burstLayer.frameRate
        lifeSpan: 5000
        velocity: AngleDirection {
            angle: 0
            angleVariation: 180
            // Blast force 12..22 px per frame.
            magnitude: 17 * burstLayer.frameRate
            magnitudeVariation: 5 * burstLayer.frameRate
        }
        onEmitParticles: function (particles) { burstLayer.emitted += particles.length }
    }

    Gravity {
        system: system
        angle: 90
        magnitude: 0.22 * burstLayer.frameRate * burstLayer.frameRate
    }

    Friction {
        system: system
        factor: 0.05 * burstLayer.frameRate
    }

    ItemParticle {
        system: system
        fade: false
        delegate: Rectangle {
            readonly property real grow: Math.random()
            readonly property int tone: Math.floor(Math.random() * burstLayer.colours.length)
            width: 20 + 10 * grow
            height: 10 + 5 * grow
            radius: 2
            color: burstLayer.colours[tone]
            border.width: tone === burstLayer.colours.length - 1 ? 1 : 0
            border.color: "#E5E7EB"
            NumberAnimation on rotation {
                from: 0
                to: Math.random() < 0.5 ? -540 : 540
                duration: 1800
                loops: Animation.Infinite
            }
        }
    }

    SequentialAnimation {
        id: burst
        ScriptAction { script: { emitter.burst(24); emitter.enabled = true } }
        PauseAnimation { duration: 1800 }
        ScriptAction { script: emitter.enabled = false }
    }

    SequentialAnimation {
        id: freeze
        PauseAnimation { duration: Math.max(0, burstLayer.freezeAfterMs) }
        ScriptAction { script: { system.paused = true; burst.pause() } }
    }
}
