// Desktop ad networks: timers on the real-time clock, fill draws from their own generator (the
// game's random sequence is left alone), and the overlays for what is shown.
#include "game/services/DesktopAdSdk.h"

#include <algorithm>
#include <limits>
#include <random>

#include "engine/loop/Time.h"
#include "game/services/AdOverlay.h"

namespace DesktopAds {
namespace {

// Simulates both ad networks on one list of timers: a load queues a timer, Tick runs it once due,
// and a fill draw decides between loaded and failed. Showing hands the ad to the current
// AdOverlay, whose callbacks report the reward and the closing. Settings, generator, timers and
// Network B's flags share one State without a lock, so everything has to run on one thread. Banner
// and interstitial callbacks hold weak pointers, so an ad its owner dropped stays silent; the
// rewarded video, which lives as long as the process, compares a generation number instead.
struct Timer {
    // An absolute moment on the unscaled clock, in seconds, not a remaining wait.
    double Due;
    std::function<void()> Work;
};
struct State {
    AdSettings Settings;
    std::mt19937_64 Random{1};
    std::vector<Timer> Timers;
    // Network B
    bool VistaInitialized = false;
    // Ready and loading are never both true: a load starts only when neither is set, and its timer
    // clears loading before it sets ready.
    bool VistaReady = false;
    bool VistaLoading = false;
    uint64_t VistaGeneration = 0;
};
State& S() {
    static State s;
    return s;
}

void VistaLoad() {
    State& s = S();
    if (!s.VistaInitialized || s.VistaReady || s.VistaLoading) {
        return;
    }
    s.VistaLoading = true;
    uint64_t gen = s.VistaGeneration;
    Sdk::After(s.Settings.networkB.loadSeconds, [gen] {
        State& st = S();
        if (gen != st.VistaGeneration) {
            return;
        }
        st.VistaLoading = false;
        st.VistaReady = Sdk::Fill(st.Settings.networkB);
        // Loading is already false here, so the retry passes the guard at the top, and does
        // nothing if another load got there first. With loadSeconds at 2, the retry starts 7 s
        // after the failure and its own draw comes 2 s later, at 9 s.
        if (!st.VistaReady) {
            // Network B keeps trying on its own, as its SDK does.
            Sdk::After(st.Settings.networkB.loadSeconds + 5.0f, [] { VistaLoad(); });
        }
    });
}

} // namespace

// Reseeding makes the sequence of fill results repeatable for a given seed. Timers already queued
// keep their due times.
void Sdk::Configure(const AdSettings& settings, uint64_t seed) {
    S().Settings = settings;
    S().Random.seed(seed);
}
const AdSettings& Sdk::Settings() {
    return S().Settings;
}

void Sdk::After(float seconds, std::function<void()> work) {
    S().Timers.push_back({engine::Time::UnscaledTime() + double(seconds), std::move(work)});
}

double Sdk::NextDue() {
    double due = std::numeric_limits<double>::infinity();
    for (const Timer& t : S().Timers) {
        due = std::min(due, t.Due);
    }
    return due;
}

// Due timers are moved out before any runs, because their work may call After and grow the list
// being walked. A timer added by that work waits for the next Tick, even with a delay of 0. Timers
// due in the same Tick run in the order they were queued, not by due time: one due at 2.0 queued
// before one due at 1.5 runs first.
void Sdk::Tick() {
    const double now = engine::Time::UnscaledTime();
    std::vector<Timer> due;
    auto& timers = S().Timers;
    for (size_t i = 0; i < timers.size();) {
        // The index stays put after an erase, since the next timer has moved into this slot.
        if (timers[i].Due <= now) {
            due.push_back(std::move(timers[i]));
            timers.erase(timers.begin() + long(i));
        } else {
            ++i;
        }
    }
    for (auto& t : due) {
        t.Work();
    }
}

// The draw lies in [0, 1), so a rate of 0 never fills and a rate of 1 always does. One number is
// drawn whatever the rate.
bool Sdk::Fill(const AdNetworkSettings& network) {
    std::uniform_real_distribution<double> d(0.0, 1.0);
    return d(S().Random) < double(network.fillRate);
}

void Sdk::Reset() {
    ++S().VistaGeneration;
    // Queued timers are discarded without running, and the settings return to their defaults until
    // the next Configure.
    S() = State{};
    // The rewarded video keeps its flags and handlers outside State, so it needs its own reset.
    RewardBasedVideoAd::Instance().Reset();
}

// [SECTION] Banner

BannerView::BannerView(std::string unitId, int, int, AdPosition) : m_UnitId(std::move(unitId)) {}

void BannerView::LoadAd(const AdRequest&) {
    // The banner must be owned by a shared_ptr, or this pointer is empty and the load ends without
    // calling a handler. Being weak, it does not keep a dropped banner alive until the timer runs.
    std::weak_ptr<BannerView> self = weak_from_this();
    Sdk::After(S().Settings.networkA.loadSeconds, [self] {
        auto b = self.lock();
        if (!b || b->m_Destroyed) {
            return;
        }
        if (Sdk::Fill(S().Settings.networkA)) {
            // Set before the handler runs, so that the handler can call Show straight away.
            b->m_Loaded = true;
            if (b->OnAdLoaded) {
                b->OnAdLoaded();
            }
        } else if (b->OnAdFailedToLoad) {
            b->OnAdFailedToLoad("No fill");
        }
    });
}

void BannerView::Show() {
    // A call before the load finishes is ignored, not remembered: the banner has to be shown again
    // once loaded.
    if (m_Loaded && !m_Destroyed) {
        if (auto* o = AdOverlay::Current()) {
            o->ShowBanner();
        }
    }
}
void BannerView::Hide() {
    // The loaded flag is not checked, because Destroy clears it before calling this.
    if (auto* o = AdOverlay::Current()) {
        o->HideBanner();
    }
}
void BannerView::Destroy() {
    m_Destroyed = true;
    m_Loaded = false;
    Hide();
}

// [SECTION] Interstitial

void InterstitialAd::LoadAd(const AdRequest&) {
    std::weak_ptr<InterstitialAd> self = weak_from_this();
    Sdk::After(S().Settings.networkA.loadSeconds, [self] {
        auto ad = self.lock();
        if (!ad || ad->m_Destroyed) {
            return;
        }
        if (Sdk::Fill(S().Settings.networkA)) {
            ad->m_Loaded = true;
            if (ad->OnAdLoaded) {
                ad->OnAdLoaded();
            }
        } else if (ad->OnAdFailedToLoad) {
            ad->OnAdFailedToLoad("No fill");
        }
    });
}

void InterstitialAd::Show() {
    AdOverlay* o = AdOverlay::Current();
    // One full-screen ad at a time. A refused call reaches no handler, and the ad stays loaded if
    // it was.
    if (!m_Loaded || m_Destroyed || o == nullptr || o->IsShowing()) {
        return;
    }
    // A load pays for one showing; the next needs another LoadAd.
    m_Loaded = false;
    std::weak_ptr<InterstitialAd> self = weak_from_this();
    o->ShowInterstitial(S().Settings.interstitialCloseSeconds, [self] {
        // Destroy does not silence this: an ad destroyed while on screen still reports closing as
        // long as somebody owns it.
        if (auto ad = self.lock(); ad && ad->OnAdClosed) {
            ad->OnAdClosed();
        }
    });
    if (OnAdOpening) {
        OnAdOpening();
    }
}

void InterstitialAd::Destroy() {
    m_Destroyed = true;
    m_Loaded = false;
}

// [SECTION] Rewarded video

RewardBasedVideoAd& RewardBasedVideoAd::Instance() {
    static RewardBasedVideoAd v;
    return v;
}

void RewardBasedVideoAd::Reset() {
    // Load and overlay callbacks begun earlier carry the old number and do nothing when they
    // arrive.
    ++m_Generation;
    m_Loaded = false;
    m_Loading = false;
    OnAdLoaded = OnAdOpening = OnAdStarted = OnAdRewarded = OnAdClosed = OnAdLeavingApplication = nullptr;
    OnAdFailedToLoad = nullptr;
}

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string&) {
    // A second request during a load is dropped, and the handlers fire once for both. A request
    // while a video is already loaded does draw again, but a failed draw leaves that video
    // available.
    if (m_Loading) {
        return;
    }
    m_Loading = true;
    uint64_t gen = m_Generation;
    Sdk::After(S().Settings.networkA.loadSeconds, [this, gen] {
        if (gen != m_Generation) {
            return;
        }
        // Cleared before the handlers, so a failure handler can call LoadAd again at once.
        m_Loading = false;
        if (Sdk::Fill(S().Settings.networkA)) {
            m_Loaded = true;
            if (OnAdLoaded) {
                OnAdLoaded();
            }
        } else if (OnAdFailedToLoad) {
            OnAdFailedToLoad("No fill");
        }
    });
}

void RewardBasedVideoAd::Show() {
    AdOverlay* o = AdOverlay::Current();
    if (!m_Loaded || o == nullptr || o->IsShowing()) {
        return;
    }
    m_Loaded = false;
    uint64_t gen = m_Generation;
    o->ShowRewarded(
        S().Settings.rewardedSeconds,
        [this, gen] {
            if (gen == m_Generation && OnAdRewarded) {
                OnAdRewarded();
            }
        },
        [this, gen] {
            if (gen == m_Generation && OnAdClosed) {
                OnAdClosed();
            }
        });
    if (OnAdOpening) {
        OnAdOpening();
    }
    if (OnAdStarted) {
        OnAdStarted();
    }
}

// [SECTION] Network B

namespace Vista {

void Initialize(const std::string&, bool) {
    // Must come before VistaLoad, which returns at once while the flag is false.
    S().VistaInitialized = true;
    VistaLoad();
}
bool IsInitialized() {
    return S().VistaInitialized;
}

bool IsReady(const std::string&) {
    // The placement is ignored: one video serves them all.
    return S().VistaReady;
}

void Show(const std::string&, std::function<void(ShowResult)> onResult) {
    AdOverlay* o = AdOverlay::Current();
    if (!S().VistaReady || o == nullptr || o->IsShowing()) {
        if (onResult) {
            // Failed is reported before Show returns, whereas the other results arrive later from
            // the overlay.
            onResult(ShowResult::Failed);
        }
        return;
    }
    S().VistaReady = false;
    // Shared by the two overlay callbacks: the first sets it when the reward is earned, and the
    // closing one reads it, so closing without a reward gives Skipped.
    auto watched = std::make_shared<bool>(false);
    uint64_t gen = S().VistaGeneration;
    o->ShowRewarded(
        S().Settings.rewardedSeconds, [watched] { *watched = true; },
        [watched, onResult, gen] {
            if (gen != S().VistaGeneration) {
                return;
            }
            if (onResult) {
                onResult(*watched ? ShowResult::Finished : ShowResult::Skipped);
            }
            // Network B refills itself after a showing, so the game never asks it for a load. The
            // result is delivered first.
            VistaLoad();
        });
}

} // namespace Vista
} // namespace DesktopAds
