// Service bootstrap: binding, start-up order, ad outcome hand-off, saving on pause and quit.
#include "game/services/ServicesManager.h"

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/persistence/JsonDotNetModule.h"
#include "game/persistence/PlayerPrefsModule.h"
#include "game/persistence/SecurePlayerPrefsModule.h"
#include "game/services/AnalyticABTestModule.h"
#include "game/services/MainLoopQueue.h"
#include "game/services/ServicesTestAccess.h"
#include "game/services/SocialSdk.h"

namespace {
// Creates the storage and JSON services on first use and runs the per-frame and shutdown work
// around them. The static accessors go through Bound, which binds if needed, so storage can be
// used before Start. Ad outcomes take two steps: a callback on any thread records a state, and
// Update later runs the matching handler on the main loop. InitServices starts the A/B tests and
// the social SDK once, and pausing or quitting saves both stores.
constexpr const char* kFirstTimeKey = "ServiceFirstTime";

std::shared_ptr<IDataService>& PendingNormal() {
    static std::shared_ptr<IDataService> p;
    return p;
}
std::shared_ptr<IDataService>& PendingSecure() {
    static std::shared_ptr<IDataService> p;
    return p;
}
} // namespace

ServicesManager::ServicesManager() = default;
// Atomics can't be copied, so the copy takes over the base and the config alone. It starts
// unbound, with no handlers or outcomes, and creates its own services when first used.
ServicesManager::ServicesManager(const ServicesManager& other)
    : engine::ComponentOf<ServicesManager, Singleton<ServicesManager>>(other), m_Config(other.m_Config) {}
ServicesManager::~ServicesManager() = default;

void ServicesManagerTestAccess::UseServices(std::shared_ptr<IDataService> normal,
                                            std::shared_ptr<IDataService> secure) {
    // The replacements wait in the two slots until the next Bind, which takes them out, so they
    // serve one manager only. Call this before that manager is first used, since a bound one
    // doesn't look at the slots again.
    PendingNormal() = std::move(normal);
    PendingSecure() = std::move(secure);
}

void ServicesManager::Bind() {
    if (isInit) {
        return;
    }
    m_Json = std::make_shared<JsonDotNetModule>();
    m_DataNormal =
        PendingNormal() ? std::exchange(PendingNormal(), nullptr) : std::make_shared<PlayerPrefsModule>(m_Json);
    m_DataSecure =
        PendingSecure() ? std::exchange(PendingSecure(), nullptr) : std::make_shared<SecurePlayerPrefsModule>(m_Json);
    isInit = true;
}

ServicesManager* ServicesManager::Bound() {
    ServicesManager* sm = Instance();
    if (sm == nullptr) {
        // While the app shuts down the singleton is gone; storage still answers through a detached one.
        static ServicesManager s_Detached;
        // Nothing here calls InitServices on this instance, so ABTest() answers null through it.
        sm = &s_Detached;
    }
    sm->Bind();
    return sm;
}

IDataService* ServicesManager::DataNormal() {
    return Bound()->m_DataNormal.get();
}
IDataService* ServicesManager::DataSecure() {
    return Bound()->m_DataSecure.get();
}
IAnalyticABTestService* ServicesManager::ABTest() {
    return Bound()->m_ABTest.get();
}
IJsonService* ServicesManager::Json() {
    return Bound()->m_Json.get();
}

void ServicesManager::InitServices(bool /*isShowAds*/, bool /*isHaveIAP*/, bool /*isHaveLeaderBoard*/) {
    Bind();
    if (isInitAllServices) {
        return;
    }
    // Set before the work below, so a nested call returns at once.
    isInitAllServices = true;
    // The module gets a raw pointer to the store. m_ABTest is declared after m_DataNormal and is
    // therefore released first.
    m_ABTest = std::make_shared<AnalyticABTestModule>(m_DataNormal.get());
    if (m_Config != nullptr) {
        IDataService* normal = m_DataNormal.get();
        // The new-install test asks whether the key exists, not what it holds, so it must be
        // evaluated before the key is written below. With the two steps swapped, every install
        // would look old.
        m_ABTest->SetUpTest(&m_Config->abTestConfigs, m_Config->bundleVersion,
                            [normal] { return !normal->HasKey(kFirstTimeKey); });
    }
    m_DataNormal->SetBool(kFirstTimeKey, false);
    if (SocialSdk::IsInitialized()) {
        SocialSdk::ActivateApp();
    } else {
        SocialSdk::Init([] {
            if (SocialSdk::IsInitialized()) {
                SocialSdk::ActivateApp();
            } else {
                engine::Log::Info("Failed to initialize the social SDK");
            }
        });
    }
}

void ServicesManager::SetWaitFullAdsClose(Action closeCallback, Action skipCallback) {
    m_OnFullAdsFinish = std::move(closeCallback);
    m_OnFullAdsSkip = std::move(skipCallback);
    // Drops an outcome left from an earlier ad, which Update would otherwise hand to the new
    // callbacks.
    m_FullAdsState = AdsState::None;
}

void ServicesManager::SetWaitRewardClose(Action closeCallback, Action skipCallback) {
    m_OnRewardFinish = std::move(closeCallback);
    m_OnRewardSkip = std::move(skipCallback);
    m_RewardState = AdsState::None;
}

void ServicesManager::PushEvent(const std::string&, float, const std::map<std::string, std::string>*) {}

void ServicesManager::ClearData() {
    Bind();
    engine::PlayerPrefs::DeleteAll();
}

void ServicesManager::Start() {
    Bind();
}

void ServicesManager::QuietUntil(engine::QuietHorizon& horizon) const {
    // Queued work and recorded outcomes are delivered only by Update, so the loop may not go quiet
    // while either waits.
    if (KeloPuzzle::MainLoopQueue::HasWork() || m_FullAdsState.load() != AdsState::None ||
        m_RewardState.load() != AdsState::None) {
        horizon.Block();
    }
}

void ServicesManager::Update() {
    // Network replies and SDK notifications from worker threads run here first.
    KeloPuzzle::MainLoopQueue::Drain();
    // Outcomes recorded by ad callbacks run here, on the main loop, once each.
    auto handOff = [](std::atomic<AdsState>& state, Action& onFinish, Action& onSkip) {
        // Reading and clearing are one atomic step, so an outcome recorded by another thread just
        // afterwards is kept for the next Update.
        AdsState s = state.exchange(AdsState::None);
        if (s == AdsState::None) {
            return;
        }
        // The handler is taken out and its slot cleared before the call, because it may itself
        // register callbacks for another ad. Clearing afterwards would wipe those.
        Action handler = std::move(s == AdsState::Finish ? onFinish : onSkip);
        (s == AdsState::Finish ? onFinish : onSkip) = nullptr;
        if (handler) {
            handler();
        }
    };
    handOff(m_FullAdsState, m_OnFullAdsFinish, m_OnFullAdsSkip);
    handOff(m_RewardState, m_OnRewardFinish, m_OnRewardSkip);
}

void ServicesManager::SaveStores() {
    // The app may be paused or quit before Start, when the store pointers would still be null.
    Bind();
    m_DataNormal->Save();
    m_DataSecure->Save();
}

void ServicesManager::OnApplicationPause(bool paused) {
    if (paused) {
        SaveStores();
    }
}

void ServicesManager::OnApplicationQuit() {
    SaveStores();
}
