// The service layer's bootstrap: owns the storage and JSON services, starts the A/B tests and the
// social SDK, saves storage when the app is paused or quits, and hands ad outcomes to the main loop.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/core/Singleton.h"
#include "game/persistence/IDataService.h"
#include "game/persistence/IJsonService.h"
#include "game/services/ServicesConfig.h"

class IAnalyticABTestService;

enum class AdsState { None = 0, Finish = 1, Skip = 2 };

class ServicesManager : public engine::ComponentOf<ServicesManager, Singleton<ServicesManager>> {
public:
    using Action = std::function<void()>;

    ServicesManager();
    ServicesManager(const ServicesManager& other);
    ~ServicesManager() override;

    /// Configured on the scene object; may be absent (then no A/B tests are set up).
    const ServicesConfig* m_Config = nullptr;

    // Each accessor binds the services first when they aren't bound yet.
    static IDataService* DataNormal();
    static IDataService* DataSecure();
    /// Null before InitServices.
    static IAnalyticABTestService* ABTest();
    static IJsonService* Json();

    /// Starts the services once; the three flags are ignored.
    void InitServices(bool isShowAds, bool isHaveIAP, bool isHaveLeaderBoard);

    void SetWaitFullAdsClose(Action closeCallback, Action skipCallback);
    void SetWaitRewardClose(Action closeCallback, Action skipCallback);
    // May be called from any thread: they only record the outcome for the main loop.
    void OnFullAdsFinish() { m_FullAdsState = AdsState::Finish; }
    void OnFullAdsSkip() { m_FullAdsState = AdsState::Skip; }
    void OnRewardFinish() { m_RewardState = AdsState::Finish; }
    void OnRewardSkip() { m_RewardState = AdsState::Skip; }

    /// Accepts an event and does nothing with it.
    void PushEvent(const std::string& eventName, float value, const std::map<std::string, std::string>* param);
    void ShowBanner() {}
    /// Deletes every key of the platform key-value store.
    void ClearData();

    bool IsInit() const { return isInit; }
    bool IsInitAllServices() const { return isInitAllServices; }

    void Start() override;
    void Update() override;
    void QuietUntil(engine::QuietHorizon& horizon) const override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void Bind();
    void SaveStores();
    static ServicesManager* Bound();

    std::shared_ptr<IDataService> m_DataNormal;
    std::shared_ptr<IDataService> m_DataSecure;
    std::shared_ptr<IAnalyticABTestService> m_ABTest;
    std::shared_ptr<IJsonService> m_Json;
    bool isInit = false;
    bool isInitAllServices = false;
    Action m_OnFullAdsFinish, m_OnFullAdsSkip;
    std::atomic<AdsState> m_FullAdsState{AdsState::None};
    Action m_OnRewardFinish, m_OnRewardSkip;
    std::atomic<AdsState> m_RewardState{AdsState::None};
};
