// The plug-in calls through JNI: each a static call on the plug-in class, whose handle is released
// after the call. The Java VM comes from SDL's Android glue.
#include "game/services/CNotificationAndroid.h"

#if defined(__ANDROID__)

#include <exception>
#include <jni.h>

#include "engine/core/Log.h"

// Carries out notifier operations as static Java calls on one plug-in class. A public method
// passes a method name, a JNI signature and a lambda to WithPlugin, which looks up the class and
// method afresh, runs the lambda and clears what Java threw. Failures travel as C++ exceptions
// only as far as the calling method, which logs them, so a missing plug-in costs the reminder but
// not the game.
extern "C" void* SDL_AndroidGetJNIEnv(void);

namespace ToolsExtend {
namespace {

/// Runs `call` with the plug-in class; false (logged) when the class or method is missing.
template <class F> bool WithPlugin(const std::string& className, const char* method, const char* signature, F&& call) {
    // A JNIEnv belongs to the thread it was obtained on, so it is fetched per call and not kept.
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    if (env == nullptr) {
        throw std::runtime_error("no Java environment");
    }
    jclass cls = env->FindClass(className.c_str());
    if (cls == nullptr) {
        // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        env->ExceptionClear();
        throw std::runtime_error("no class " + className);
    }
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (id == nullptr) {
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        throw std::runtime_error(std::string("no method ") + method);
    }
    call(env, cls, id);
    // The result is kept in a local because clearing the exception erases it, and the class handle
    // has to be released before the C++ throw leaves the function.
    bool failed = env->ExceptionCheck();
    if (failed) {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(cls);
    if (failed) {
        throw std::runtime_error(std::string(method) + " threw");
    }
    return true;
}

} // namespace

// The plug-in name has slashes because FindClass takes that form; the activity name is only passed
// to Java as a string argument, in dotted form.
CNotificationAndroid::CNotificationAndroid()
    : pluginpackage("org/tilewise/notification/LocalNotification"), vistaPackage("org.libsdl.app.SDLActivity") {}

void CNotificationAndroid::Init() {
    try {
        // Sends 1, the same value OnApplicationPause sends on resume, so the plug-in starts out in
        // the foreground state.
        WithPlugin(pluginpackage, "setAppActivity", "(I)V",
                   [](JNIEnv* env, jclass cls, jmethodID id) { env->CallStaticVoidMethod(cls, id, jint(1)); });
    } catch (const std::exception& e) {
        engine::Log::Info(std::string("error on Init Android ") + e.what());
    }
}

void CNotificationAndroid::SendNotification(int id, const std::string& title, const std::string& content,
                                            const std::string& small_icon, const std::string& big_icon, int64_t delay,
                                            bool hasSound, bool hasVibrate) {
    try {
        // The signature must match the Java method exactly: four strings, sound and vibrate as
        // ints, the delay as a long, the id, then the activity name. This order differs from the
        // C++ parameters.
        WithPlugin(pluginpackage, "startNotify",
                   "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IIJILjava/lang/String;)V",
                   [&](JNIEnv* env, jclass cls, jmethodID mid) {
                       jstring t = env->NewStringUTF(title.c_str());
                       jstring c = env->NewStringUTF(content.c_str());
                       jstring s = env->NewStringUTF(small_icon.c_str());
                       jstring b = env->NewStringUTF(big_icon.c_str());
                       jstring a = env->NewStringUTF(vistaPackage.c_str());
                       // The arguments go through C varargs, which convert nothing to the
                       // signature's types, so the casts fix their widths.
                       env->CallStaticVoidMethod(cls, mid, t, c, s, b, jint(hasSound ? 1 : 0), jint(hasVibrate ? 1 : 0),
                                                 jlong(delay), jint(id), a);
                       // Local references are otherwise freed only when native code returns to
                       // Java, so a long-running native loop would pile them up.
                       for (jstring r : {t, c, s, b, a}) {
                           env->DeleteLocalRef(r);
                       }
                   });
    } catch (const std::exception& e) {
        engine::Log::Info(e.what());
    }
}

void CNotificationAndroid::CancelNotification(int id) {
    try {
        WithPlugin(pluginpackage, "cancelNotify", "(I)V",
                   [id](JNIEnv* env, jclass cls, jmethodID mid) { env->CallStaticVoidMethod(cls, mid, jint(id)); });
    } catch (const std::exception& e) {
        engine::Log::Info(e.what());
    }
}

void CNotificationAndroid::CancelAllNotification() {
    try {
        WithPlugin(pluginpackage, "cancelAllNotify", "()V",
                   [](JNIEnv* env, jclass cls, jmethodID mid) { env->CallStaticVoidMethod(cls, mid); });
    } catch (const std::exception& e) {
        engine::Log::Info(e.what());
    }
}

void CNotificationAndroid::OnApplicationPause(bool paused) {
    try {
        // Pausing sends 0 and resuming sends 1.
        WithPlugin(pluginpackage, "setAppActivity", "(I)V", [paused](JNIEnv* env, jclass cls, jmethodID mid) {
            env->CallStaticVoidMethod(cls, mid, jint(paused ? 0 : 1));
        });
    } catch (const std::exception& e) {
        engine::Log::Info(e.what());
    }
}

} // namespace ToolsExtend

#endif
