#include "fluvian/shell/windows/Services.h"

Services& AppServices() {
  static Services services;
  return services;
}
